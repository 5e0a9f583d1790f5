#include "tools/kirvabak/kirvabak_program.h"

#include "kirva_version.h"

#include <cstdio>
#include <ostream>

#include "common/cp437.h"
#include "common/dos_date_time.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/dos_system.h"
#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/drive_class.h"
#include "tools/backup/engines/engine_paths.h"
#include "tools/backup/engines/file_replacement.h"
#include "tools/backup/engines/restore_messages.h"
#include "tools/backup/set_format/shown_name.h"
#include "tools/kirvabak/terminal_engines.h"

namespace kirva::backup {
namespace {

// As Parse returns it, the verb is one of the four known ones, the paths have the count that verb
// needs, and yes can be true only for backup and restore.
struct Command {
  std::string verb;
  bool yes = false;
  std::vector<std::string> paths;
};

// A host path (starting with '/') as the DOS path of the drive that holds it, name by name as
// each directory shows it (a long name as its alias), so that it reaches exactly that directory;
// anything else is taken as a DOS path already.
std::optional<std::string> DosDirectory(const std::string& text) {
  // An empty argument takes this way too, so text[0] is read only when there is a first character.
  if (text.empty() || text[0] != '/') return Utf8ToCp437(text);
  return dos::DosPathOfHostPath(text);
}

// A date or time that does not unpack shows as zeros, so one bad stamp does not end a listing; 7
// March 2024 reads 03/07/2024.
std::string FileTimeText(uint32_t file_time) {
  const DosDateTime stamp = SplitDosFileTime(file_time);
  const auto date = UnpackDosDate(stamp.date);
  const auto time = UnpackDosTime(stamp.time);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", date ? date->month : 0, date ? date->day : 0,
                date ? date->year : 0, time ? time->hour : 0, time ? time->minute : 0, time ? time->second : 0);
  return text;
}

// Tells what was done with a restore found interrupted (nothing when there was none); false
// when it could be neither finished nor rolled back.
bool ShowRecovery(const RecoveryResult& recovery, TerminalConversation& terminal) {
  const std::string text = InterruptedRestoreText(recovery);
  if (!text.empty()) terminal.Show(InterruptedRestoreKind(recovery), text);
  return recovery.outcome != RecoveryOutcome::kDamaged && recovery.outcome != RecoveryOutcome::kStuck;
}

// A restore into `directory` killed while it renamed is finished or rolled back first; false
// when it could be neither (the message says why).
bool FinishInterruptedRestore(const std::string& directory, TerminalConversation& terminal) {
  return ShowRecovery(FinishInterruptedReplacement(DirectoryWithBackslash(ExpandedPath(directory))), terminal);
}

// The result box of a failed run: a cancel that was the end of the input at a disk prompt is
// told as that, in the one error of the run.
std::string FailureText(TerminalConversation& terminal, uint16_t status, const std::string& text,
                        const char* unsuccessful) {
  if (status != kStatusUserQuit || terminal.InputEndedAt().empty()) return text;
  const std::string ended = "\x03the input ended while " + terminal.InputEndedAt() + " was needed.";
  return *unsuccessful == '\0' ? ended : ended + "\r\r\x03" + unsuccessful;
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
  terminal.Show(status == 0 ? "Information" : "Error",
                FailureText(terminal, status, BackupResultText(status), "Backup was unsuccessful."));
  return status == 0 ? kExitSuccess : kExitFailure;
}

int Restore(const std::string& set, const std::string& destination, TerminalConversation& terminal) {
  if (dos::GetFileAttributes(kDosShellMarker).ok() && terminal.Ask(kShellGuardText, kAnswerNo) != kAnswerYes) {
    return kExitFailure;
  }
  TerminalRestoreEngine engine(terminal);
  engine.Init(set);
  if (engine.status().ok()) engine.ReadSetHeader();
  // An interrupted restore there is dealt with first: it may hold the space this one needs.
  if (engine.status().ok()) engine.SetDestination(destination);
  if (!ShowRecovery(engine.recovery(), terminal)) return kExitFailure;
  engine.CheckFreeSpace(destination);
  engine.RestoreAll();
  if (!engine.status().ok()) {
    const uint16_t status = engine.status().code();
    terminal.Show("Error", FailureText(terminal, status, RestoreFailureText(status), "Restore was unsuccessful."));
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
    const uint16_t status = engine.status().code();
    terminal.Show("Error", FailureText(terminal, status, "\x03" + RestoreStatusText(status), ""));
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
    const uint16_t status = engine.status().code();
    terminal.Show("Error", FailureText(terminal, status, "\x03" + RestoreStatusText(status), ""));
    return kExitFailure;
  }
  terminal.Line("Every file of the set checks.");
  return kExitSuccess;
}

// The command line, or the one line that says what is wrong with it.
std::optional<Command> Parse(const std::vector<std::string>& args, std::string& problem) {
  // Options may stand anywhere; the first other word is the command, the rest its directories.
  Command c;
  for (const std::string& arg : args) {
    if (arg == "--yes") {
      c.yes = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      problem = "unknown option '" + arg + "'";
      return std::nullopt;
    } else if (c.verb.empty()) {
      c.verb = arg;
    } else {
      c.paths.push_back(arg);
    }
  }
  if (c.verb.empty()) {
    problem = "a command is needed: backup, restore, list or verify";
    return std::nullopt;
  }
  const bool two = c.verb == "backup" || c.verb == "restore";
  if (!two && c.verb != "list" && c.verb != "verify") {
    problem = "unknown command '" + c.verb + "'";
    return std::nullopt;
  }
  if (c.paths.size() != (two ? 2u : 1u)) {
    problem = c.verb + (c.verb == "backup" ? " needs SOURCE and DEST" : c.verb == "restore" ? " needs SET_DIR and DEST"
                                                                                             : " needs one SET_DIR");
    return std::nullopt;
  }
  return c;
}

// Why the directory a DOS path names cannot be used; empty when it can.
std::string DirectoryProblem(const std::string& shown, const std::string& dos_path, bool floppy_root_ok) {
  if (DirectoryExists(dos_path)) return "";
  const char drive = DriveLetterOf(dos_path);
  if (drive == 0 || !DriveExists(drive)) return shown + ": no such drive";
  // A floppy drive's root is there whatever disk is in the drive; the prompts ask for it.
  if (floppy_root_ok && IsRemovableForBackup(DriveClassOf(drive))) return "";
  const auto attributes = dos::GetFileAttributes(ExpandedPath(dos_path));
  if (attributes.ok()) return shown + ": not a directory";
  return shown + ": no such directory";
}

}  // namespace

std::string KirvabakUsage() {
  return "Usage: kirvabak backup  [--yes] SOURCE_DIR DEST_DIR\n"
         "       kirvabak restore [--yes] SET_DIR DEST_DIR\n"
         "       kirvabak list    [--yes] SET_DIR\n"
         "       kirvabak verify  [--yes] SET_DIR\n"
         "       kirvabak --help | --version\n"
         "Backs up the Kirvandelstrome data set (KIRVA_1..4 .DAT/.IDX, KIRVARPT.DAT, BIN\\KIRVACLR.DAT)\n"
         "into a backup set, restores, lists or verifies one. Directories are DOS paths (C:\\KIRVA, A:)\n"
         "or absolute host paths; drives come from KIRVA_DRIVES. Prompts are answered with y (OK,\n"
         "Yes), n (No), Esc/c (Cancel) or Enter (the focused button: No for erasing a disk and for\n"
         "restoring from a DOS shell, else OK or Yes); --yes answers every question with Yes and\n"
         "takes the first disk as inserted (a later disk prompt reads a line; at the end of input\n"
         "the run fails). Prompts, progress, warnings and errors go to standard error, the listing\n"
         "and results to standard output; on a terminal the progress is one line updated in place.\n"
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
  std::string problem;
  const auto command = Parse(args, problem);
  if (!command) {
    err << "kirvabak: " << problem << "\nTry 'kirvabak --help'.\n";
    return kExitUsage;
  }
  // Critical errors (no disk, write protection, an unformatted disk) come back as status codes.
  dos::CriticalErrorPromptOff prompt_off;
  std::vector<std::string> paths;
  for (const std::string& p : command->paths) {
    const auto dos_path = DosDirectory(p);
    if (!dos_path) {
      err << "kirvabak: " << dos::WhyNoDosPath(p) << "\n";
      return kExitFailure;
    }
    // Every directory named must be there: a source, a set or a destination (a floppy drive's
    // root is, whatever disk is in it).
    const std::string why = DirectoryProblem(p, *dos_path, true);
    if (!why.empty()) {
      err << "kirvabak: " << why << "\n";
      return kExitFailure;
    }
    paths.push_back(*dos_path);
  }
  TerminalConversation terminal(std::move(read_line), out, err, command->yes, live);
  if (command->verb == "backup") return Backup(paths[0], paths[1], terminal);
  if (command->verb == "restore") return Restore(paths[0], paths[1], terminal);
  if (command->verb == "list") return List(paths[0], terminal);
  return Verify(paths[0], terminal);
}

}  // namespace kirva::backup
