/*
 * Asks for the access password in a modal dialog and reports how the asking ended. Events are
 * first reduced to Enter or Esc; Enter leads to Check, which takes the result from
 * PasswordAttempts, shows a verdict in the input line and either ends the modal run or updates the
 * count. The outcome travels in answer_, which AskPassword reads after the modal run, because the
 * command given to EndModal is the same for refusal and cancelling.
 */
#include "tools/shell/password_dialog.h"

#include <memory>

#include "platform/textui/dialog.h"
#include "platform/textui/input_line.h"
#include "platform/textui/label.h"
#include "platform/textui/static_text.h"
#include "tools/shell/commands.h"
#include "tools/shell/password_check.h"
#include "tools/shell/tools_application.h"

namespace kirva::shell {
namespace {

constexpr int kVerdictMs = 750;

// An input line that shows every character as "*", except while a verdict is shown in clear.
class PasswordInputLine : public textui::InputLine {
 public:
  PasswordInputLine(const textui::Rect& bounds, int max_length) : InputLine(bounds, max_length) {}

  std::string DisplayText() const override { return show_plain_ ? Text() : std::string(Text().size(), '*'); }

  bool show_plain_ = false;
};

// The empty box around the denial count: a single-line frame drawn on the edges of its own
// bounds; the two text rows are inserted after it and lie over its inner part.
class FramedBox : public textui::View {
 public:
  explicit FramedBox(const textui::Rect& bounds) : View(bounds) {}
  textui::Palette GetPalette() const override { return "\x06"; }
  void Draw() override {
    const int w = Size().x;
    const int h = Size().y;
    const std::uint8_t colour = GetColor(1);
    WriteLine(0, 0, w, 1, EdgeRow(w, 0xDA, 0xC4, 0xBF, colour));
    // The box used below is 33 by 2, so its two edge rows touch and no side row is drawn; a height
    // of 1 leaves only the top edge.
    if (h > 2) WriteLine(0, 1, w, h - 2, EdgeRow(w, 0xB3, ' ', 0xB3, colour));
    if (h > 1) WriteLine(0, h - 1, w, 1, EdgeRow(w, 0xC0, 0xC4, 0xD9, colour));
  }

 private:
  static textui::DrawBuffer EdgeRow(int w, std::uint8_t left, std::uint8_t middle, std::uint8_t right,
                                    std::uint8_t colour) {
    textui::DrawBuffer row(w);
    // The fill comes first because the end characters overwrite its first and last cells.
    row.MoveChar(0, middle, colour, w);
    row.PutChar(0, left);
    row.PutChar(w - 1, right);
    return row;
  }
};

class PasswordDialog : public textui::Dialog {
 public:
  PasswordDialog(ToolsApplication& app, const std::string& access_password)
      : Dialog(textui::Rect(0, 0, 35, 7), "Password Validation"), app_(app), attempts_(access_password) {
    options_ |= textui::ofCentered;
    flags_ &= static_cast<std::uint8_t>(~textui::wfClose);
    help_ctx_ = hc::kPasswordDialog;
    Insert(std::make_unique<textui::StaticText>(textui::Rect(3, 1, 33, 2), "Enter current access password."));
    // The dialog owns the inserted views; input_ and denials_ only point to them.
    input_ = Insert(std::make_unique<PasswordInputLine>(textui::Rect(18, 2, 30, 3), kPasswordMaxLength));
    Insert(std::make_unique<textui::Label>(textui::Rect(7, 2, 18, 3), "Password:", input_));
    Insert(std::make_unique<FramedBox>(textui::Rect(1, 4, 34, 6)));
    denials_ = Insert(std::make_unique<textui::ParamText>(textui::Rect(5, 4, 33, 5), "You have %d DENIAL(s) left"));
    denials_->SetParams({static_cast<long>(attempts_.Remaining())});
    Insert(std::make_unique<textui::StaticText>(textui::Rect(5, 5, 33, 6), "before program terminates."));
    input_->Select();
  }

  PasswordAnswer Answer() const { return answer_; }

  void HandleEvent(textui::Event& e) override {
    // Turning a right click into Esc and the OK command into Enter here lets the two tests below
    // serve mouse, command and keyboard alike.
    if (e.what == textui::evMouseDown && (e.mouse.buttons & textui::mbRightButton)) {
      e = textui::Event::Key(textui::kbEsc);
    } else if (e.what == textui::evCommand && e.message.command == cmd::kOk) {
      e = textui::Event::Key(textui::kbEnter);
    }
    if (e.what == textui::evKeyDown && e.key.code == textui::kbEnter) {
      ClearEvent(e);
      Check();
      return;
    }
    if ((e.what == textui::evKeyDown && e.key.code == textui::kbEsc) ||
        (e.what == textui::evCommand && e.message.command == cmd::kCancel)) {
      ClearEvent(e);
      answer_ = PasswordAnswer::kCancelled;
      EndModal(cmd::kCancel);
      return;
    }
    Dialog::HandleEvent(e);
  }

 private:
  void Check() {
    // The entry must be read before ShowVerdict, which overwrites the input line and then empties
    // it.
    const PasswordAttempts::Outcome outcome = attempts_.Try(input_->Text());
    if (outcome == PasswordAttempts::Outcome::kAccepted) {
      ShowVerdict("ACCEPTED");
      answer_ = PasswordAnswer::kAccepted;
      EndModal(cmd::kOk);
      return;
    }
    ShowVerdict("DENIED");
    if (outcome == PasswordAttempts::Outcome::kRefused) {
      answer_ = PasswordAnswer::kRefused;
      EndModal(cmd::kCancel);
      return;
    }
    // Only a denial with attempts left gets here, so the count shown is 2 or 1.
    denials_->SetParams({static_cast<long>(attempts_.Remaining())});
    DrawView();
  }

  // The verdict shows in clear in the input line; the program does not react meanwhile.
  void ShowVerdict(const std::string& word) {
    // The flag must be on before the word is set, or the verdict would show as asterisks.
    input_->show_plain_ = true;
    input_->SetText(word);
    app_.Sleep(kVerdictMs);
    input_->show_plain_ = false;
    input_->SetText("");
  }

  ToolsApplication& app_;
  PasswordAttempts attempts_;
  PasswordInputLine* input_ = nullptr;
  textui::ParamText* denials_ = nullptr;
  // Starts as cancelled, so a modal run that ends by neither Check nor Esc is reported as
  // cancelled.
  PasswordAnswer answer_ = PasswordAnswer::kCancelled;
};

}  // namespace

PasswordAnswer AskPassword(ToolsApplication& app, const std::string& access_password) {
  auto dialog = std::make_unique<PasswordDialog>(app, access_password);
  // The dialog is still owned here after the modal run, so its answer can be read before it is
  // destroyed.
  app.ExecView(*dialog);
  return dialog->Answer();
}

}  // namespace kirva::shell
