// The backup and restore engines completed with the kirvatls dialogs for their user interface:
// the modeless progress dialog on the desktop for the engine's lifetime, the disk prompts after
// an 800 Hz beep, the questions (the erase question with No focused) and the warnings in the
// framework's message boxes, with the texts, sizes and buttons of the commands.
#pragma once

#include <memory>

#include "tools/backup/engines/backup_engine.h"
#include "tools/backup/dialogs/progress_dialog.h"
#include "tools/backup/engines/restore_engine.h"

namespace kirva::backup {

class DialogBackupEngine : public BackupEngine {
 public:
  bool CreateProgressDisplay() override;
  bool DiskPrompt(uint16_t volume) override;
  int Question(int code) override;
  void Warning(int code) override;
  bool Progress(ProgressAction action, std::string_view item) override;
  ProgressDialog* progress_dialog() const { return dialog_ ? dialog_->get() : nullptr; }

 private:
  std::unique_ptr<DesktopDialog> dialog_;
};

class DialogRestoreEngine : public RestoreEngine {
 public:
  bool CreateProgressDisplay() override;
  bool DiskPrompt(uint16_t volume) override;
  void Warning(int code) override;
  bool Progress(ProgressAction action, std::string_view item) override;
  ProgressDialog* progress_dialog() const { return dialog_ ? dialog_->get() : nullptr; }

 private:
  std::unique_ptr<DesktopDialog> dialog_;
};

// The message box of a restore found interrupted while it renamed (none when there was none);
// false when it could be neither finished nor rolled back.
bool ShowInterruptedRestore(const RecoveryResult& recovery);

}  // namespace kirva::backup
