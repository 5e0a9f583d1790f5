#include "tools/kirvabak/terminal_engines.h"

#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/restore_messages.h"
#include "tools/backup/set_format/shown_name.h"

namespace kirva::backup {
namespace {
// The terminal's bell stands for the 800 Hz beep before a disk prompt.
constexpr const char* kBell = "\a";
}  // namespace

bool TerminalBackupEngine::DiskPrompt(uint16_t volume) {
  const std::string text = DiskPromptText(volume);
  terminal_.Write(kBell);
  return terminal_.Confirm(text);
}

int TerminalBackupEngine::Question(int code) {
  const QuestionBox box = BackupQuestion(code, existing_set_date(), existing_set_time());
  return terminal_.Ask(box.text, box.focus_on_no ? kAnswerNo : kAnswerYes);
}

void TerminalBackupEngine::Warning(int code) { terminal_.Show("Warning", BackupWarningText(code)); }

bool TerminalBackupEngine::Progress(ProgressAction action, std::string_view item) {
  if (action == ProgressAction::kDone) {
    terminal_.Line(ShownName(item));
  } else if (action == ProgressAction::kErasing) {
    terminal_.Line("Erasing " + ShownName(item));
  } else if (action == ProgressAction::kFormatting) {
    // The start and the end of the formatting, not a line per track.
    const std::string line(item);
    const bool per_track = line.starts_with("Formatting ") || line.starts_with("Verifying ");
    if (!per_track || (line.find("Track  0 ") != std::string::npos && last_format_line_.empty())) terminal_.Line(line);
    last_format_line_ = line;
  }
  return true;
}

bool TerminalRestoreEngine::DiskPrompt(uint16_t volume) {
  terminal_.Write(kBell);
  return terminal_.Confirm(RestoreDiskPromptText(volume, source_drive()));
}

void TerminalRestoreEngine::Warning(int code) { terminal_.Show("Warning", RestoreWarningText(code)); }

bool TerminalRestoreEngine::Progress(ProgressAction action, std::string_view item) {
  if (action == ProgressAction::kDone && !quiet_) terminal_.Line(ShownName(item));
  return true;
}

}  // namespace kirva::backup
