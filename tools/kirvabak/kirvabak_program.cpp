#include "tools/kirvabak/kirvabak_program.h"

#include "kirva_version.h"

#include <cstdio>
#include <ostream>

#include "common/cp437.h"
#include "common/dos_date_time.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_system.h"
#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/engine_paths.h"
#include "tools/backup/engines/file_replacement.h"
#include "tools/backup/engines/restore_messages.h"
#include "tools/backup/set_format/shown_name.h"
#include "tools/kirvabak/terminal_engines.h"

namespace kirva::backup {
namespace {

struct Command {
  std::string verb;
  bool yes = false;
  std::vector<std::string> paths;
};

// A host path (starting with '/') as the DOS path of the drive that holds it, name by name as
// each directory shows it (a long name as its alias), so that it reaches exactly that directory;
// anything else is taken as a DOS path already.
std::optional<std::string> DosDirectory(const std::string& text) {
  if (text.empty() || text[0] != '/') return Utf8ToCp437(text);
  return dos::DosPathOfHostPath(text);
}

std::string FileTimeText(uint32_t file_time) {
  const DosDateTime stamp = SplitDosFileTime(file_time);
  const auto date = UnpackDosDate(stamp.date);
  const auto time = UnpackDosTime(stamp.time);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", date ? date->month : 0, date ? date->day : 0,
                date ? date->year : 0, time ? time->hour : 0, time ? time->minute : 0, time ? time->second : 0);
  return text;
}

// A restore into `directory` killed while it renamed is finished or rolled back first; false
// when it could be neither (the message says why).
bool FinishInterruptedRestore(const std::string& directory, TerminalConversation& terminal) {
  const std::string dos_directory = DirectoryWithBackslash(ExpandedPath(directory));
  const RecoveryResult recovery = FinishInterruptedReplacement(dos_directory);
  const std::string text = InterruptedRestoreText(recovery);
  if (!text.empty()) terminal.Show(InterruptedRestoreKind(recovery), text);
  return recovery.outcome != RecoveryOutcome::kDamaged && recovery.outcome != RecoveryOutcome::kStuck;
}

int Backup(const std::string& source, const std::string& destination, TerminalConversation& terminal) {
  // A data set left half restored is never backed up as it stands.
  if (!FinishInterruptedRestore(source, terminal)) return kExitFailure;
  TerminalBackupEngine engine(terminal);
  if (!engine.Init(source, destination, BackupFileList())) {
    terminal.Show("Error", kBackupLowMemoryResult);
    return kExitFailure;
  }
  const uint16_t status = engine.status().code();
  terminal.Show(status == 0 ? "Information" : "Error", BackupResultText(status));
  return status == 0 ? kExitSuccess : kExitFailure;
}

int Restore(const std::string& set, const std::string& destination, TerminalConversation& terminal) {
  if (dos::GetFileAttributes(kDosShellMarker).ok() && terminal.Ask(kShellGuardText, kAnswerNo) != kAnswerYes) {
    return kExitFailure;
  }
  TerminalRestoreEngine engine(terminal);
  engine.Init(set);
  if (engine.status().ok()) engine.ReadSetHeader();
  engine.CheckFreeSpace(destination);
  if (engine.status().ok()) engine.SetDestination(destination);
  const std::string recovered = InterruptedRestoreText(engine.recovery());
  if (!recovered.empty()) terminal.Show(InterruptedRestoreKind(engine.recovery()), recovered);
  engine.RestoreAll();
  if (!engine.status().ok()) {
    terminal.Show("Error", RestoreFailureText(engine.status().code()));
    return kExitFailure;
  }
  if (!engine.RenameTemporaryFiles()) {
    terminal.Show("Error", kRestoreRenameFailedText);
    return kExitFailure;
  }
  terminal.Show("Information", kRestoreSuccessText);
  return kExitSuccess;
}

int List(const std::string& set, TerminalConversation& terminal) {
  TerminalRestoreEngine engine(terminal, true);
  engine.Init(set);
  if (engine.status().ok()) engine.ReadSetHeader();
  if (!engine.status().ok()) {
    terminal.Show("Error", "\x03" + RestoreStatusText(engine.status().code()));
    return kExitFailure;
  }
  for (const BackupFileEntry& entry : engine.table()) {
    char fields[80];
    std::snprintf(fields, sizeof fields, " %10d %10d %08X ", entry.uncompressed_size, entry.compressed_size,
                  entry.check_sum);
    std::string name = ShownName(entry.name);
    if (name.size() < 16) name.resize(16, ' ');
    terminal.Line(name + fields + FileTimeText(entry.file_time));
  }
  return kExitSuccess;
}

int Verify(const std::string& set, TerminalConversation& terminal) {
  TerminalRestoreEngine engine(terminal);
  engine.Init(set);
  if (engine.status().ok()) engine.ReadSetHeader();
  engine.VerifyAll();
  if (!engine.status().ok()) {
    terminal.Show("Error", "\x03" + RestoreStatusText(engine.status().code()));
    return kExitFailure;
  }
  terminal.Line("Every file of the set checks.");
  return kExitSuccess;
}

std::optional<Command> Parse(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  Command c;
  c.verb = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--yes" && (c.verb == "backup" || c.verb == "restore")) {
      c.yes = true;
    } else if (args[i].starts_with("--")) {
      return std::nullopt;
    } else {
      c.paths.push_back(args[i]);
    }
  }
  const size_t wanted = (c.verb == "backup" || c.verb == "restore") ? 2 : (c.verb == "list" || c.verb == "verify") ? 1 : 0;
  if (wanted == 0 || c.paths.size() != wanted) return std::nullopt;
  return c;
}

}  // namespace

std::string KirvabakUsage() {
  return "Usage: kirvabak backup  [--yes] SOURCE_DIR DEST_DIR\n"
         "       kirvabak restore [--yes] SET_DIR DEST_DIR\n"
         "       kirvabak list    SET_DIR\n"
         "       kirvabak verify  SET_DIR\n"
         "       kirvabak --help | --version\n"
         "Backs up the Kirvandelstrome data set (KIRVA_1..4 .DAT/.IDX, KIRVARPT.DAT, BIN\\KIRVACLR.DAT)\n"
         "into a backup set, restores, lists or verifies one. Directories are DOS paths (C:\\KIRVA, A:)\n"
         "or absolute host paths; drives come from KIRVA_DRIVES. Prompts are answered with y (OK,\n"
         "Yes), n (No), Esc/c (Cancel) or Enter (the focused button: No for erasing a disk and for\n"
         "restoring from a DOS shell, else OK or Yes); --yes answers every question with Yes and\n"
         "takes the first disk as inserted (a later disk prompt reads a line; at the end of input\n"
         "the run fails). On a terminal the progress shows as one line updated in place.\n"
         "Exit codes: 0 success, 1 failure, 2 usage.\n";
}

int RunKirvabak(const std::vector<std::string>& args, TerminalConversation::LineReader read_line, std::ostream& out,
                std::ostream& err, bool live) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << KirvabakUsage();
    return kExitSuccess;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "kirvabak " << kKirvaVersion << "\n";
    return kExitSuccess;
  }
  const auto command = Parse(args);
  if (!command) {
    err << KirvabakUsage();
    return kExitUsage;
  }
  std::vector<std::string> paths;
  for (const std::string& p : command->paths) {
    const auto dos_path = DosDirectory(p);
    if (!dos_path) {
      err << "kirvabak: " << p << " has no DOS path: it does not exist, no drive holds it, or a name on its way"
             " has no DOS name (blanks, two dots, characters outside code page 437)\n";
      return kExitFailure;
    }
    paths.push_back(*dos_path);
  }
  // Critical errors (no disk, write protection, an unformatted disk) come back as status codes.
  dos::CriticalErrorPromptOff prompt_off;
  TerminalConversation terminal(std::move(read_line), out, command->yes, live);
  if (command->verb == "backup") return Backup(paths[0], paths[1], terminal);
  if (command->verb == "restore") return Restore(paths[0], paths[1], terminal);
  if (command->verb == "list") return List(paths[0], terminal);
  return Verify(paths[0], terminal);
}

}  // namespace kirva::backup
