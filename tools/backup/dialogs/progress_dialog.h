// The modeless progress dialogs of the Backup and Restore commands: destination, file, action,
// a progress bar under a 0-50-100% ruler, byte counters (and, for the backup, the percent saved
// by compressing), and a Cancel button. Report shows one progress report and then pumps the
// pending events, which only this dialog receives; Cancel, Esc or closing the dialog cancels
// for good, so every later report returns false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textui/dialog.h"
#include "platform/textui/static_text.h"
#include "tools/backup/engines/progress_action.h"

namespace kirva {

inline constexpr int kProgressDialogWidth = 56;
inline constexpr uint16_t kProgressHelpContext = 165;
inline constexpr int kProgressBarCells = kProgressDialogWidth - 19;
inline constexpr size_t kInitialBarLength = 46;
inline constexpr uint8_t kBarFilled = 219;
inline constexpr uint8_t kBarEmpty = 176;

class ProgressDialog : public textui::Dialog {
 public:
  // False once the user has cancelled.
  bool Report(ProgressAction action, std::string_view item, const ProgressCounters& counters);
  void HandleEvent(textui::Event& e) override;
  bool cancelled() const { return cancelled_; }
  // The Destination line, for an engine that learns its destination after the dialog exists
  // (the restore chooses it once the set header is read).
  void SetDestinationText(std::string destination);

  // The parameter record as last stored.
  const std::string& file_text() const { return file_; }
  const std::string& action_text() const { return action_; }
  const std::string& bar_text() const { return bar_; }
  int32_t shown_second() const { return shown_.second; }
  int32_t shown_third() const { return shown_.third; }
  int32_t percent_saved() const { return percent_saved_; }

 protected:
  struct Layout {
    std::string title;
    int height;
    std::vector<std::string> counter_formats;  // rows 9 and on
    bool progress_is_second;  // which counter the bar and the clamp follow
    bool shows_percent_saved;
  };
  ProgressDialog(const Layout& layout, std::string destination);

 private:
  void StoreRecord();
  void PumpEvents();

  bool progress_is_second_;
  bool shows_percent_saved_;
  std::string destination_;
  std::string file_;
  std::string action_;
  std::string bar_;
  ProgressCounters shown_;
  int32_t percent_saved_ = 0;
  bool cancelled_ = false;
  textui::ParamText* destination_line_ = nullptr;
  textui::ParamText* file_line_ = nullptr;
  textui::ParamText* action_line_ = nullptr;
  textui::ParamText* bar_line_ = nullptr;
  std::vector<textui::ParamText*> counter_lines_;
};

class BackupProgressDialog : public ProgressDialog {
 public:
  explicit BackupProgressDialog(std::string destination);
};

class RestoreProgressDialog : public ProgressDialog {
 public:
  explicit RestoreProgressDialog(std::string destination);
};

// Keeps a dialog on the program's desktop, centred, for as long as it lives; removes and frees
// it when it goes. Without a program or desktop the dialog is only held.
class DesktopDialog {
 public:
  explicit DesktopDialog(std::unique_ptr<ProgressDialog> dialog);
  ~DesktopDialog();
  DesktopDialog(const DesktopDialog&) = delete;
  DesktopDialog& operator=(const DesktopDialog&) = delete;
  ProgressDialog* get() const { return dialog_; }

 private:
  ProgressDialog* dialog_ = nullptr;
  std::unique_ptr<ProgressDialog> held_;  // when there is no desktop
};

}  // namespace kirva
