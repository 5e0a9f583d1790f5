/*
 * Runs a modal dialog that covers the desktop and ends only through ResumeCheck. RunBlackout
 * publishes the dialog in the application's blackout_ pointer while ExecView runs it. A cancel
 * command, from the button or elsewhere, is caught in HandleEvent and becomes a password check
 * when a password is set.
 */
#include "tools/shell/blackout_screen.h"

#include <memory>

#include "platform/textui/button.h"
#include "platform/textui/desktop.h"
#include "platform/textui/dialog.h"
#include "platform/textui/frame.h"
#include "tools/shell/banner_view.h"
#include "tools/shell/commands.h"
#include "tools/shell/password_dialog.h"
#include "tools/shell/tools_application.h"

namespace kirva::shell {
namespace {

constexpr int kResumeButtonWidth = 14;

class BlackoutDialog : public textui::Dialog {
 public:
  BlackoutDialog(const textui::Rect& bounds, ToolsApplication& app) : Dialog(bounds, ""), app_(app) {
    flags_ = 0;
    help_ctx_ = hc::kBlackout;
    grow_mode_ = textui::gfGrowHiX | textui::gfGrowHiY;  // keeps covering the desktop's area
    SetState(textui::sfShadow, false);
    if (GetFrame() != nullptr) GetFrame()->Hide();
    const textui::Point size = Size();
    // The banner fills the whole extent, the button's row included, so it goes in first and the
    // button lies over it.
    Insert(std::make_unique<BannerView>(GetExtent()));
    auto resume = std::make_unique<textui::Button>(
        textui::Rect(size.x - kResumeButtonWidth, size.y - 1, size.x, size.y), "~F4~ Resume...", cmd::kCancel,
        textui::bfNormal);
    resume->grow_mode_ = textui::gfGrowAll;  // stays in the bottom-right corner
    Insert(std::move(resume));
  }

  void HandleEvent(textui::Event& e) override {
    if (e.what == textui::evKeyDown && Swallowed(e.key.code)) {
      ClearEvent(e);
      return;
    }
    // Taken before the base dialog sees it, which could otherwise close the screen without asking
    // for the password.
    if (e.what == textui::evCommand && e.message.command == cmd::kCancel) {
      ClearEvent(e);
      ResumeCheck();
      return;
    }
    Dialog::HandleEvent(e);
  }

 private:
  // The button cannot be pressed from the keyboard, and the usual dialog keys do not close it.
  static bool Swallowed(textui::KeyCode code) {
    // F is matched by its character, in both cases; the other keys are matched by their whole
    // code.
    const std::uint8_t ch = textui::KeyChar(code);
    return ch == 'F' || ch == 'f' || code == key::kAltF || code == key::kSpace || code == key::kEsc ||
           code == key::kEnter;
  }

  void ResumeCheck() {
    const std::string& password = app_.Options().access_password;
    if (password.empty()) {
      EndModal(cmd::kCancel);
      return;
    }
    switch (AskPassword(app_, password)) {
      case PasswordAnswer::kAccepted:
        EndModal(cmd::kCancel);
        break;
      case PasswordAnswer::kRefused:
        app_.TerminateProcess(kPasswordRefusedExitCode);
        break;
      // The blackout dialog stays modal, so the next cancel command starts a new check.
      case PasswordAnswer::kCancelled:
        break;
    }
  }

  ToolsApplication& app_;
};

}  // namespace

void RunBlackout(ToolsApplication& app) {
  // The pointer doubles as the "already showing" mark, so a nested call returns at once.
  if (app.blackout_ != nullptr) return;
  auto blackout = std::make_unique<BlackoutDialog>(app.GetDesktop()->GetBounds(), app);
  app.blackout_ = blackout.get();
  app.ExecView(*blackout);
  // The pointer does not own the dialog; it is cleared before the dialog is destroyed at the end
  // of this function.
  app.blackout_ = nullptr;
}

}  // namespace kirva::shell
