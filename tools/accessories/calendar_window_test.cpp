#include "tools/accessories/calendar_window.h"

#include <gtest/gtest.h>

#include "platform/textui/commands.h"
#include "platform/textui/test_app.h"

namespace accessories {
namespace {

using namespace textui;

class CalendarWindowTest : public ::testing::Test {
 protected:
  // Runs the calendar modally at (10, 5) over the scripted events; when they are used up the
  // screen is kept and Esc's command ends the run.
  CalendarWindow& Run(kirva::CalendarDate today) {
    window_ = NewCalendarWindow(today);
    window_->MoveTo(10, 5);
    bool ended = false;
    backend_.SetIdleHook([&] {
      if (ended) return;
      ended = true;
      shown_ = backend_.Screen();
      backend_.PushEvent(Event::Command(cmCancel));
    });
    result_ = app_.GetDesktop()->ExecView(*window_);
    return *window_;
  }
  std::string Row(int y) const { return shown_.Text(y); }
  Cell At(int x, int y) const { return shown_.At(x, y); }
  Point TopRow(int column) const { return {11 + column, 6}; }

  HeadlessBackend backend_;
  TestApp app_{backend_};
  std::unique_ptr<CalendarWindow> window_;
  uint16_t result_ = 0;
  ScreenBuffer shown_{80, 25};
};

TEST_F(CalendarWindowTest, ShowsTodaysMonthWithTodayHighlighted) {
  CalendarWindow& window = Run({2026, 12, 22});
  EXPECT_EQ(result_, cmCancel);
  EXPECT_EQ(window.Size(), Point(22, 10));
  EXPECT_EQ(Row(6).substr(11, 20), "December  2026 \x1E  \x1F ");
  EXPECT_EQ(Row(7).substr(11, 20), "Su Mo Tu We Th Fr Sa");
  // 1 December 2026 is a Tuesday; the 22nd is the Tuesday of the fourth week (row 5, cell 2).
  EXPECT_EQ(Row(8).substr(11, 20), "       1  2  3  4  5");
  EXPECT_EQ(Row(11).substr(17, 2), "22");
  uint8_t highlight = window.view()->GetColor(7);
  uint8_t normal = window.view()->GetColor(6);
  EXPECT_NE(highlight, normal);
  // Today's whole cell: the two digits and the blank after them.
  for (int x = 11; x < 31; ++x) EXPECT_EQ(At(x, 11).attr, x >= 17 && x < 20 ? highlight : normal) << x;
  // A cyan window of fixed size: it moves and closes, but neither grows nor zooms.
  EXPECT_EQ(window.colors_, WindowColors::kCyan);
  EXPECT_EQ(window.flags_, wfMove | wfClose);
  EXPECT_EQ(window.grow_mode_, 0);
  EXPECT_EQ(window.view()->Size(), Point(20, 8));
}

TEST_F(CalendarWindowTest, TodayOnASaturdayIsCutAtTheRightEdge) {
  CalendarWindow& window = Run({2026, 12, 26});
  uint8_t highlight = window.view()->GetColor(7);
  EXPECT_EQ(Row(11).substr(29, 2), "26");
  EXPECT_EQ(At(28, 11).attr, window.view()->GetColor(6));
  EXPECT_EQ(At(29, 11).attr, highlight);
  EXPECT_EQ(At(30, 11).attr, highlight);
  EXPECT_NE(At(31, 11).attr, highlight);  // the frame
}

TEST_F(CalendarWindowTest, PagesByKeysAcrossYearEnds) {
  backend_.PushKey('+');
  backend_.PushKey(kbDown);
  backend_.PushKey('-');
  backend_.PushKey('+');
  CalendarWindow& forward = Run({2026, 12, 22});
  EXPECT_EQ(forward.view()->page().year(), 2027);
  EXPECT_EQ(forward.view()->page().month(), 2);
  // Away from today's month nothing is highlighted.
  uint8_t normal = forward.view()->GetColor(6);
  for (int y = 8; y < 14; ++y) {
    for (int x = 11; x < 31; ++x) EXPECT_EQ(At(x, y).attr, normal) << x << "," << y;
  }

  backend_.PushKey(kbUp);
  CalendarWindow& back = Run({2026, 1, 5});
  EXPECT_EQ(back.view()->page().year(), 2025);
  EXPECT_EQ(back.view()->page().month(), 12);
}

TEST_F(CalendarWindowTest, MousePressesOnTheTrianglesPageAndRepeatWhileHeld) {
  backend_.PushMouse(evMouseDown, TopRow(CalendarMonth::kNextColumn));
  backend_.PushMouse(evMouseAuto, TopRow(CalendarMonth::kNextColumn));
  backend_.PushMouse(evMouseAuto, TopRow(CalendarMonth::kNextColumn));
  backend_.PushMouse(evMouseUp, TopRow(CalendarMonth::kNextColumn));
  backend_.PushClick(TopRow(CalendarMonth::kPreviousColumn));
  backend_.PushClick(TopRow(3));  // elsewhere on the row: nothing
  CalendarWindow& window = Run({2026, 6, 1});
  EXPECT_EQ(window.view()->page().month(), 8);
  EXPECT_EQ(Row(6).substr(11, 14), "August    2026");
}

}  // namespace
}  // namespace accessories
