// The backup and restore engines completed with a terminal for their user interface, as
// kirvabak runs them: prompts and questions through a TerminalConversation, the terminal bell
// before each disk prompt, one line per file done instead of a progress dialog, and on a live
// terminal a progress line (file, percent, bytes; the track while formatting) rewritten in
// place; on a pipe the formatting shows a line per tenth of the disk.
#pragma once

#include <string>

#include "tools/backup/engines/backup_engine.h"
#include "tools/backup/engines/restore_engine.h"
#include "tools/kirvabak/terminal_conversation.h"

namespace kirva::backup {

class TerminalBackupEngine : public BackupEngine {
 public:
  explicit TerminalBackupEngine(TerminalConversation& terminal) : terminal_(terminal) {}
  bool DiskPrompt(uint16_t volume) override;
  int Question(int code) override;
  void Warning(int code) override;
  bool Progress(ProgressAction action, std::string_view item) override;

 private:
  void ShowFormatting(const std::string& line);

  TerminalConversation& terminal_;
  int formatted_tenths_ = -1;  // the last tenth of the disk shown on a pipe
};

class TerminalRestoreEngine : public RestoreEngine {
 public:
  // `quiet` leaves out the line per file (the list command).
  TerminalRestoreEngine(TerminalConversation& terminal, bool quiet = false) : terminal_(terminal), quiet_(quiet) {}
  bool DiskPrompt(uint16_t volume) override;
  void Warning(int code) override;
  bool Progress(ProgressAction action, std::string_view item) override;

 private:
  TerminalConversation& terminal_;
  bool quiet_;
};

}  // namespace kirva::backup
