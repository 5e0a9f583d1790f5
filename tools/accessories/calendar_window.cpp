/*
 * Shows a month page in a window and turns keys and mouse presses into paging. When it draws,
 * CalendarView asks its CalendarMonth for the text of a row and for today's column; its event
 * handler moves the month, redraws and clears the event. CalendarWindow gives the view a frame of
 * fixed size and ends a modal run on the cancel command.
 */
#include "tools/accessories/calendar_window.h"

#include "platform/textui/commands.h"
#include "platform/textui/keys.h"

namespace accessories {

using textui::Event;
using textui::Rect;

namespace {
// The 20 x 8 page plus one frame cell on each side.
constexpr int kWindowWidth = 22;
constexpr int kWindowHeight = 10;
constexpr uint8_t kNormalColor = 6;
constexpr uint8_t kHighlightColor = 7;
}  // namespace

CalendarView::CalendarView(const Rect& bounds, kirva::CalendarDate today) : View(bounds), page_(today) {
  options_ |= textui::ofSelectable;
  // Without this bit the repeats sent while a button is held would not reach the view, and a press
  // would page only once.
  event_mask_ |= textui::evMouseAuto;
}

void CalendarView::Draw() {
  uint8_t normal = GetColor(kNormalColor);
  uint8_t highlight = GetColor(kHighlightColor);
  for (int row = 0; row < size_.y; ++row) {
    textui::DrawBuffer line(size_.x);
    line.MoveChar(0, ' ', normal, size_.x);
    if (row < CalendarMonth::kHeight) {
      line.MoveStr(0, page_.Row(row), normal);
      int today = page_.TodayColumn(row);
      // The whole cell of today is highlighted: the day number and the blank after it.
      if (today >= 0) {
        // On a Saturday the cell starts at column 18 of 20, so substr returns two characters and
        // the highlight stops at the page's edge.
        std::string cell = page_.Row(row).substr(static_cast<size_t>(today), CalendarMonth::kCellWidth);
        line.MoveStr(today, cell, highlight);
      }
    }
    WriteLine(0, row, size_.x, 1, line);
  }
}

void CalendarView::PageByMouse(const Event& event) {
  textui::Point where = MakeLocal(event.mouse.where);
  if (where.y != 0) return;
  if (where.x == CalendarMonth::kNextColumn) page_.NextMonth();
  if (where.x == CalendarMonth::kPreviousColumn) page_.PreviousMonth();
}

void CalendarView::HandleEvent(Event& event) {
  View::HandleEvent(event);
  if (!GetState(textui::sfSelected)) return;
  if (event.what == textui::evMouseDown || event.what == textui::evMouseAuto) {
    PageByMouse(event);
    DrawView();
    ClearEvent(event);
  } else if (event.what == textui::evKeyDown) {
    uint8_t ch = static_cast<uint8_t>(event.key.code & 0xFF);
    uint8_t scan = static_cast<uint8_t>(event.key.code >> 8);
    // The scan code counts only with a zero character, so keypad 8 typed as a digit, which shares
    // its scan code with Up, does not page.
    if (ch == '+' || (ch == 0 && scan == 0x50)) {
      page_.NextMonth();
    } else if (ch == '-' || (ch == 0 && scan == 0x48)) {
      page_.PreviousMonth();
    } else {
      // Other keys stay uncleared for whoever handles them next.
      return;
    }
    DrawView();
    ClearEvent(event);
  }
}

CalendarWindow::CalendarWindow(kirva::CalendarDate today)
    : Window(Rect(0, 0, kWindowWidth, kWindowHeight), "Calendar") {
  flags_ = textui::wfMove | textui::wfClose;
  colors_ = textui::WindowColors::kCyan;
  grow_mode_ = 0;
  auto view = std::make_unique<CalendarView>(InteriorRect(), today);
  // Taken before the move below, which leaves the local pointer empty.
  view_ = view.get();
  Insert(std::move(view));
}

void CalendarWindow::HandleEvent(Event& event) {
  Window::HandleEvent(event);
  // Esc through the status line ends a modal run of the calendar.
  if (event.what == textui::evCommand && event.message.command == textui::cmCancel &&
      GetState(textui::sfModal)) {
    // Without a modal run there is nothing to end, and the command stays uncleared.
    EndModal(textui::cmCancel);
    ClearEvent(event);
  }
}

std::unique_ptr<CalendarWindow> NewCalendarWindow(kirva::CalendarDate today) {
  return std::make_unique<CalendarWindow>(today);
}

}  // namespace accessories
