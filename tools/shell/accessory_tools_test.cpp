/*
 * Runs the tools application under a scripted harness and checks how the accessory windows open,
 * take focus and close. Each test queues commands, keys and Then steps, and Run plays them in
 * order; a step can look at the live application and push further input for the next one. What a
 * step sees is mostly stored in locals and checked after Run. Window pointers are used after Run
 * too, so the harness must keep the application alive until the test ends.
 */
#include "tools/shell/accessory_tools.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_clock.h"
#include "platform/textui/desktop.h"
#include "platform/textui/window.h"
#include "tools/accessories/calculator_dialog.h"
#include "tools/accessories/notepad_window.h"
#include "tools/editor/editor_dialogs.h"
#include "tools/shell/commands.h"
#include "tools/shell/shell_test_harness.h"

namespace kirva::shell {
namespace {

using testing::ShellHarness;

// Finds windows by exact title among the desktop's direct subviews; the dynamic_cast passes over
// subviews that are not windows. Callers that cast the result further rely on the title to tell
// the type.
std::vector<textui::Window*> ToolWindows(ToolsApplication& app, const std::string& title) {
  std::vector<textui::Window*> found;
  for (textui::View* view : app.GetDesktop()->Subviews()) {
    auto* window = dynamic_cast<textui::Window*>(view);
    if (window != nullptr && window->Title() == title) found.push_back(window);
  }
  return found;
}

TEST(AccessoryTools, FullModeOpensANewCentredWindowEachTime) {
  ShellHarness h;
  h.Start({});
  h.ThenCommand(cmd::kCalculator);
  h.ThenCommand(cmd::kCalculator);
  h.ThenCommand(cmd::kCalendar);
  std::vector<textui::Window*> calculators, calendars;
  h.Then([&] {
    calculators = ToolWindows(*h.app, "Calculator");
    calendars = ToolWindows(*h.app, "Calendar");
  });
  h.Run();
  // ASSERT rather than EXPECT, since the lines below index into both vectors.
  ASSERT_EQ(calculators.size(), 2u);
  ASSERT_EQ(calendars.size(), 1u);
  EXPECT_NE(calculators[0], calculators[1]);
  EXPECT_EQ(calculators[0]->help_ctx_, hc::kCalculator);
  EXPECT_EQ(calendars[0]->help_ctx_, hc::kCalendar);
  textui::Point area = h.app->GetDesktop()->Size();
  // Centring halves the space left over by a calendar of 22 by 10 cells: on a desktop 80 columns
  // wide its left edge is (80 - 22) / 2 = 29.
  EXPECT_EQ(calendars[0]->Origin().x, (area.x - 22) / 2);
  EXPECT_EQ(calendars[0]->Origin().y, (area.y - 10) / 2);
}

TEST(AccessoryTools, TheFirstClickOnACalculatorBehindAlsoPressesItsButton) {
  ShellHarness h;
  h.Start({});
  h.ThenCommand(cmd::kCalculator);
  h.ThenCommand(cmd::kCalculator);
  accessories::CalculatorDialog* front = nullptr;
  accessories::CalculatorDialog* behind = nullptr;
  h.Then([&] {
    for (textui::Window* window : ToolWindows(*h.app, "Calculator")) {
      auto* calculator = static_cast<accessories::CalculatorDialog*>(window);
      (calculator == h.app->GetDesktop()->Current() ? front : behind) = calculator;
    }
    ASSERT_TRUE(front != nullptr && behind != nullptr);
    // Both calculators open centred on the same spot, so the front one would take the click if it
    // stayed there.
    front->MoveTo(0, 0);  // aside; the one behind stays centred at (28, 5)
    h.backend.PushClick({28 + 3, 5 + 6});  // its button 7
  });
  // Typed text goes to the focused window. "75" behind therefore means that the one click both
  // entered the 7 and moved the focus, and the "0" in front that neither digit went there.
  h.ThenText("5");
  textui::View* focused = nullptr;
  std::string shown_behind, shown_front;
  h.Then([&] {
    focused = h.app->GetDesktop()->Current();
    shown_front = front->display()->state().number();
    shown_behind = behind->display()->state().number();
  });
  h.Run();
  EXPECT_EQ(focused, behind);
  EXPECT_EQ(shown_behind, "75");
  EXPECT_EQ(shown_front, "0");
}

TEST(AccessoryTools, SingleToolCalendarShowsTodayAndEndsOnEsc) {
  // The clock must be fixed before the tool starts, because RunCalendar reads the date once, when
  // it creates the window.
  dos::SetClock([] { return dos::FixedClockReading(2026, 12, 22, 9, 0, 0); });
  ShellHarness h;
  h.Start({"d=h", "w=c"});
  bool shows_month = false;
  h.Then([&] {
    // The match is on exact screen text, including the two spaces between month and year.
    shows_month = h.ScreenHas("December  2026");
    h.backend.PushEvent(textui::Event::Command(cmd::kCancel));  // Esc through the status line
  });
  EXPECT_TRUE(h.Run());
  // The clock outlives the harness, so the fixed reading is dropped here to keep it from later
  // tests.
  dos::SetClock({});
  EXPECT_TRUE(shows_month);
}

TEST(AccessoryTools, TheNotepadOpensOnceAndComesToTheFrontWhenAskedAgain) {
  ShellHarness h;
  h.Start({});
  h.ThenCommand(cmd::kNotepad);
  // The calculator opens over the notepad, so that the second notepad command has something to
  // bring it in front of.
  h.ThenCommand(cmd::kCalculator);
  textui::View* front_after_calculator = nullptr;
  h.Then([&] {
    front_after_calculator = h.app->GetDesktop()->Current();
    h.backend.PushEvent(textui::Event::Command(cmd::kNotepad));
  });
  std::vector<textui::Window*> notepads;
  textui::View* front = nullptr;
  bool right_margin_dialog = false;
  h.Then([&] {
    notepads = ToolWindows(*h.app, "Untitled");
    front = h.app->GetDesktop()->Current();
    // Ctrl+M is the notepad's right margin here, not the calculator of the Tools menu.
    h.backend.PushKey(key::kCtrlM);
  });
  h.Then([&] {
    right_margin_dialog = h.ScreenHas("Right Margin");
    h.backend.PushKey(key::kEsc);
  });
  h.Run();
  ASSERT_EQ(notepads.size(), 1u);
  // Shows that the notepad really was behind before it was asked for again; otherwise the next
  // check would prove nothing.
  EXPECT_NE(front_after_calculator, notepads[0]);
  EXPECT_EQ(front, notepads[0]);
  EXPECT_EQ(h.app->notepad_, notepads[0]);
  EXPECT_EQ(notepads[0]->help_ctx_, hc::kNotepad);
  EXPECT_EQ(notepads[0]->GetBounds(), textui::Rect(0, 1, 80, 21));  // the desktop is rows 2..23
  EXPECT_TRUE(right_margin_dialog);
  // Still one calculator: Ctrl+M did not reach the menu and open a second.
  EXPECT_EQ(ToolWindows(*h.app, "Calculator").size(), 1u);
}

TEST(AccessoryTools, ClosingTheNotepadForgetsItAndTheNextIsNew) {
  ShellHarness h;
  h.Start({});
  h.ThenCommand(cmd::kNotepad);
  textui::View* first = nullptr;
  h.Then([&] {
    first = h.app->notepad_;
    h.backend.PushEvent(textui::Event::Command(cmd::kClose));
  });
  textui::View* after_close = first;
  h.Then([&] {
    // Looked at in a step of its own, after the close command has been handled and before the next
    // notepad is asked for.
    after_close = h.app->notepad_;
    h.backend.PushEvent(textui::Event::Command(cmd::kNotepad));
  });
  textui::View* second = nullptr;
  h.Then([&] { second = h.app->notepad_; });
  h.Run();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(after_close, nullptr);
  // Not compared with first: the old window is gone, and a new one may be given the same address.
  EXPECT_NE(second, nullptr);
}

TEST(AccessoryTools, SingleToolNotepadAsksToSaveOnEscAndEndsWithoutAClose) {
  ShellHarness h;
  h.Start({"d=h", "w=n"});
  std::vector<int> asked;
  bool exit_ignored = false;
  h.Then([&] {
    auto* notepad = static_cast<accessories::NotepadWindow*>(h.app->notepad_);
    ASSERT_NE(notepad, nullptr);
    EXPECT_EQ(notepad->flags_ & textui::wfClose, 0);
    EXPECT_EQ(h.app->FocusedHelpCtx(), hc::kNotepad);  // F1 and the status line's keys
    EXPECT_TRUE(h.ScreenHas("ESC Exit to main program"));
    // Replaces the editor's question boxes with scripted answers, so no box waits for input.
    notepad->editor()->dialog = [&](int number, editor::DialogRequest&) -> std::uint16_t {
      asked.push_back(number);
      // The question is recorded before this test, so size() counts the current one: 1 at the
      // first Esc gives Cancel and the notepad stays, 2 at the second gives No and it ends.
      return asked.size() == 1 ? cmd::kCancel : cmd::kNo;
    };
    h.backend.PushText("typed");
    h.backend.PushKey(textui::kbAltX);  // File Exit: nothing without a close icon
  });
  h.Then([&] {
    // Read before Esc is sent, so the notepad still being open can only be due to Alt+X having
    // done nothing.
    exit_ignored = h.app->notepad_ != nullptr;
    h.backend.PushEvent(textui::Event::Command(cmd::kCancel));  // Esc: asked, Cancel stays
  });
  h.Then([&] {
    EXPECT_NE(h.app->notepad_, nullptr);
    h.backend.PushEvent(textui::Event::Command(cmd::kCancel));  // asked again, No ends it
  });
  EXPECT_TRUE(h.Run());
  EXPECT_TRUE(exit_ignored);
  // Exactly two questions, one for each Esc; a third would mean that Alt+X had asked as well.
  EXPECT_EQ(asked, (std::vector<int>{editor::edSaveUntitled, editor::edSaveUntitled}));
  // Ending the modal run must clear the pointer too, although no close command was given.
  EXPECT_EQ(h.app->notepad_, nullptr);
}

TEST(AccessoryTools, InTheNotepadCtrlQIsTheEditorsPrefixAndAltQStillQuits) {
  ShellHarness h;
  h.Start({});
  h.ThenCommand(cmd::kNotepad);
  h.ThenText("abc");
  h.ThenKey(key::kCtrlQ);
  h.ThenKey(0x1F13);  // Ctrl+S after Ctrl+Q: to the line start
  // No real column is -1, so it remains if Ctrl+Q quits the program and the step below never runs.
  int column = -1;
  std::vector<int> asked;
  h.Then([&] {
    accessories::NotepadEditor* editor = static_cast<accessories::NotepadWindow*>(h.app->notepad_)->editor();
    // Typing "abc" moved the cursor to column 3, so 0 shows that both keys were taken as one
    // editor command.
    column = editor->CursorColumn();
    // Set before Alt+Q is pushed, because quitting asks about the modified text; No lets the quit
    // go ahead without saving.
    editor->dialog = [&](int number, editor::DialogRequest&) -> std::uint16_t {
      asked.push_back(number);
      return cmd::kNo;
    };
    h.backend.PushKey(key::kAltQ);
  });
  bool quit = h.Run();
  EXPECT_EQ(column, 0);
  EXPECT_TRUE(quit);
  // Quitting asks to save the modified text first.
  EXPECT_EQ(asked, std::vector<int>{editor::edSaveUntitled});
}

}  // namespace
}  // namespace kirva::shell
