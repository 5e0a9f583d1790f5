#include "tools/accessories/calculator_dialog.h"

#include <gtest/gtest.h>

#include "platform/textui/commands.h"
#include "platform/textui/test_app.h"

namespace accessories {
namespace {

using namespace textui;

class CalculatorDialogTest : public ::testing::Test {
 protected:
  // Runs a calculator at (20, 3) over the scripted events; when they are used up the screen
  // is kept and Esc's command ends the run.
  CalculatorDialog& Run() {
    dialog_ = NewCalculatorDialog();
    dialog_->MoveTo(20, 3);
    bool ended = false;
    backend_.SetIdleHook([&] {
      if (ended) return;
      ended = true;
      shown_ = backend_.Screen();
      display_focused_ = dialog_->display()->GetState(sfFocused);
      backend_.PushEvent(Event::Command(cmCancel));
    });
    result_ = app_.GetDesktop()->ExecView(*dialog_);
    return *dialog_;
  }
  // Screen position of button i's face.
  static Point ButtonAt(int i) { return {20 + (i % 4) * 5 + 3, 3 + (i / 4) * 2 + 4}; }
  std::string DisplayText() const { return shown_.Text(3 + 2).substr(23, 18); }

  HeadlessBackend backend_;
  TestApp app_{backend_};
  std::unique_ptr<CalculatorDialog> dialog_;
  uint16_t result_ = 0;
  ScreenBuffer shown_{80, 25};
  bool display_focused_ = false;
};

TEST_F(CalculatorDialogTest, KeysReachTheDisplayAndEnterIsEquals) {
  backend_.PushText("12+7");
  backend_.PushKey(kbEnter);
  CalculatorDialog& calc = Run();
  EXPECT_EQ(result_, cmCancel);
  EXPECT_EQ(calc.Size(), Point(24, 15));
  EXPECT_EQ(calc.display()->state().number(), "19");
  EXPECT_EQ(DisplayText(), std::string(15, ' ') + "19 ");
  EXPECT_EQ(calc.Title(), "Calculator");
  EXPECT_EQ(calc.display()->GetColor(1), calc.GetColor(19));  // the display: dialog entry 19
  EXPECT_EQ(shown_.At(23, 5).attr, calc.GetColor(19));
  // Each button shows its one-character caption in the middle of its face.
  const std::string captions = "C\x1B%\xF1" "789/" "456*" "123-" "0.=+";
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(shown_.At(ButtonAt(i).x, ButtonAt(i).y).ch, static_cast<uint8_t>(captions[static_cast<size_t>(i)]))
        << "button " << i;
  }
}

TEST_F(CalculatorDialogTest, ButtonsAnnounceThemselvesAndNeverTakeTheFocus) {
  // 7, *, 6, =  then ± : -42
  for (int button : {4, 11, 10, 18, 3}) backend_.PushClick(ButtonAt(button));
  CalculatorDialog& calc = Run();
  EXPECT_EQ(calc.display()->state().sign(), '-');
  EXPECT_EQ(calc.display()->state().number(), "42");
  EXPECT_TRUE(display_focused_);
  EXPECT_EQ(DisplayText(), std::string(14, ' ') + "-42 ");
}

TEST_F(CalculatorDialogTest, ClearButtonLeavesTheErrorState) {
  backend_.PushText("1/0=5");
  backend_.PushClick(ButtonAt(0));  // C
  backend_.PushClick(ButtonAt(12)); // 1
  CalculatorDialog& calc = Run();
  EXPECT_EQ(calc.display()->state().number(), "1");
}

}  // namespace
}  // namespace accessories
