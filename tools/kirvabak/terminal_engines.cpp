/*
 * Carries the engines' callbacks over to a TerminalConversation. A disk prompt rings the bell and
 * then waits for its answer, while Progress returns false once a signal is noted and otherwise
 * picks between the rewritten status line and a lasting note. Byte counts are read afresh from the
 * engine's counters, and only formatting keeps state between calls, in formatted_tenths_.
 */
#include "tools/kirvabak/terminal_engines.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/restore_messages.h"
#include "tools/backup/set_format/shown_name.h"

namespace kirva::backup {
namespace {
// The terminal's bell stands for the 800 Hz beep before a disk prompt.
constexpr const char* kBell = "\a";

std::string NeededDisk(uint16_t volume, char drive) {
  return "Kirvandelstrome Backup Disk #" + std::to_string(volume) + " in drive " + std::string(1, drive) + ":";
}

// The progress line: the file, the percent of the set done and the bytes, as the progress
// dialog shows them.
std::string ProgressLine(ProgressAction action, std::string_view item, int32_t done, int32_t total) {
  // Without a total there is nothing to divide by, so the name stands alone.
  if (total <= 0) return std::string(item);
  // A count past the total is held at it: 1100 of 1000 shows as 100% and 1000 of 1000. The 64-bit
  // type is for the product with 100, as 30000000 * 100 exceeds the range of int32_t.
  const int64_t clamped = std::clamp<int64_t>(done, 0, total);
  char figures[64];
  std::snprintf(figures, sizeof figures, "  %3d%%  %ld of %ld bytes", static_cast<int>(clamped * 100 / total),
                static_cast<long>(clamped), static_cast<long>(total));
  return std::string(ProgressActionName(action)) + " " + std::string(item) + figures;
}

bool IsTransfer(ProgressAction action) {
  return action == ProgressAction::kReading || action == ProgressAction::kCompressing ||
         action == ProgressAction::kDecompressing || action == ProgressAction::kWriting;
}

}  // namespace

bool TerminalBackupEngine::DiskPrompt(uint16_t volume) {
  const std::string text = DiskPromptText(volume);
  terminal_.Write(kBell);
  return terminal_.DiskPrompt(text, NeededDisk(volume, destination_drive()));
}

int TerminalBackupEngine::Question(int code) {
  const QuestionBox box = BackupQuestion(code, existing_set_date(), existing_set_time());
  return terminal_.Ask(box.text, box.focus_on_no ? kAnswerNo : kAnswerYes);
}

void TerminalBackupEngine::Warning(int code) { terminal_.Show("Warning", BackupWarningText(code)); }

bool TerminalBackupEngine::Progress(ProgressAction action, std::string_view item) {
  if (InterruptSignal() != 0) return false;
  if (IsTransfer(action)) {
    // Every transfer step but reading is shown under one verb, so it does not change back and
    // forth as the steps alternate.
    const ProgressCounters counters = progress_counters();
    // Reading comes before every read and Compressing after it; the line follows the reads.
    if (action != ProgressAction::kReading)
      terminal_.Status(ProgressLine(ProgressAction::kCompressing, ShownName(item), counters.second, counters.total));
  } else if (action == ProgressAction::kDone) {
    terminal_.Note(ShownName(item));
  } else if (action == ProgressAction::kErasing) {
    terminal_.Note("Erasing " + ShownName(item));
  } else if (action == ProgressAction::kFormatting) {
    ShowFormatting(std::string(item));
  }
  return true;
}

void TerminalBackupEngine::ShowFormatting(const std::string& line) {
  const bool per_track = line.starts_with("Formatting ") || line.starts_with("Verifying ");
  if (!per_track) {
    terminal_.Note(line);
    // A line of another kind ends the pass, so the next one reports from 0% again.
    formatted_tenths_ = -1;
    return;
  }
  // On a terminal the track line is rewritten in place; on a pipe a line per tenth of the disk.
  if (terminal_.live()) {
    terminal_.Status(line);
    return;
  }
  const size_t percent_end = line.find('%');
  // The three characters before the sign hold the number: " 45%" gives " 45", and atoi skips the
  // blank. With fewer than three in front, the subtraction would wrap around, so the percent is
  // taken as 0.
  const int percent = percent_end != std::string::npos && percent_end >= 3
                          ? std::atoi(line.substr(percent_end - 3, 3).c_str())
                          : 0;
  // Starting from -1, 0% prints at once; after 8% a jump to 35% prints one line and stores 3, and
  // 39% then prints nothing.
  if (percent / 10 > formatted_tenths_) {
    formatted_tenths_ = percent / 10;
    terminal_.Note(line);
  }
}

bool TerminalRestoreEngine::DiskPrompt(uint16_t volume) {
  terminal_.Write(kBell);
  return terminal_.DiskPrompt(RestoreDiskPromptText(volume, source_drive()), NeededDisk(volume, source_drive()));
}

void TerminalRestoreEngine::Warning(int code) { terminal_.Show("Warning", RestoreWarningText(code)); }

bool TerminalRestoreEngine::Progress(ProgressAction action, std::string_view item) {
  if (InterruptSignal() != 0) return false;
  // Tested after the signal, so a quiet run can still be interrupted; warnings and disk prompts do
  // not look at quiet_.
  if (quiet_) return true;
  if (IsTransfer(action) && action != ProgressAction::kReading) {
    const ProgressCounters counters = progress_counters();
    // Restoring takes its byte count from the third counter, where the backup takes the second.
    terminal_.Status(ProgressLine(ProgressAction::kDecompressing, ShownName(item), counters.third, counters.total));
  } else if (action == ProgressAction::kDone) {
    terminal_.Note(ShownName(item));
  }
  return true;
}

}  // namespace kirva::backup
