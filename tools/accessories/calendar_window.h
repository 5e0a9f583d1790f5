// The calendar tool: a small cyan window of 22 x 10 showing one month, today highlighted,
// paged by + and - (or Down and Up), and by presses on the triangles of its top row, repeated
// while the button is held. Several may be open at once; each keeps its own month.
#pragma once

#include <memory>

#include "common/day_number.h"
#include "platform/textui/window.h"
#include "tools/accessories/calendar_month.h"

namespace accessories {

class CalendarView : public textui::View {
 public:
  CalendarView(const textui::Rect& bounds, kirva::CalendarDate today);
  void Draw() override;
  void HandleEvent(textui::Event& event) override;
  const CalendarMonth& page() const { return page_; }

 private:
  void PageByMouse(const textui::Event& event);
  CalendarMonth page_;
};

class CalendarWindow : public textui::Window {
 public:
  // `today` is read from the DOS date by the caller when the tool opens; it is not refreshed.
  explicit CalendarWindow(kirva::CalendarDate today);
  void HandleEvent(textui::Event& event) override;
  CalendarView* view() const { return view_; }

 private:
  CalendarView* view_;
};

// A calendar window at the top left of its future owner; the frame centres it.
std::unique_ptr<CalendarWindow> NewCalendarWindow(kirva::CalendarDate today);

}  // namespace accessories
