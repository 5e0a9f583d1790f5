#include "tools/shell/accessory_tools.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_clock.h"
#include "platform/textui/desktop.h"
#include "platform/textui/window.h"
#include "tools/accessories/calculator_dialog.h"
#include "tools/shell/commands.h"
#include "tools/shell/shell_test_harness.h"

namespace kirva::shell {
namespace {

using testing::ShellHarness;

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
  ASSERT_EQ(calculators.size(), 2u);
  ASSERT_EQ(calendars.size(), 1u);
  EXPECT_NE(calculators[0], calculators[1]);
  EXPECT_EQ(calculators[0]->help_ctx_, hc::kCalculator);
  EXPECT_EQ(calendars[0]->help_ctx_, hc::kCalendar);
  textui::Point area = h.app->GetDesktop()->Size();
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
    front->MoveTo(0, 0);  // aside; the one behind stays centred at (28, 5)
    h.backend.PushClick({28 + 3, 5 + 6});  // its button 7
  });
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
  dos::SetClock([] { return dos::FixedClockReading(2026, 12, 22, 9, 0, 0); });
  ShellHarness h;
  h.Start({"d=h", "w=c"});
  bool shows_month = false;
  h.Then([&] {
    shows_month = h.ScreenHas("December  2026");
    h.backend.PushEvent(textui::Event::Command(cmd::kCancel));  // Esc through the status line
  });
  EXPECT_TRUE(h.Run());
  dos::SetClock({});
  EXPECT_TRUE(shows_month);
}

}  // namespace
}  // namespace kirva::shell
