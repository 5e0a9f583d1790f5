/*
 * Links an input line to its stored history: the arrow view records the line's text and opens a
 * modal list window, and the chosen entry travels back through Selection into the line. The window
 * reports its result only by the command that ends its run, so Open reads the selection after cmOK
 * and leaves the line unchanged otherwise.
 */
#include "platform/textui/history.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/history_store.h"
#include "platform/textui/input_line.h"
#include "platform/textui/scroll_bar.h"

namespace textui {

History::History(const Rect& bounds, InputLine* link, uint16_t history_id)
    : View(bounds), link_(link), history_id_(history_id) {
  // Post-processing lets this view see the Down key although the input line has the focus, once
  // that line has left the key unused.
  options_ |= ofPostProcess;
  event_mask_ |= evBroadcast;
}

void History::Draw() {
  DrawBuffer b(size_.x);
  b.MoveChar(0, ' ', GetColor(2), size_.x);
  b.MoveChar(0, 222, GetColor(2), 1);
  if (size_.x > 1) b.MoveChar(1, 25, GetColor(1), 1);
  if (size_.x > 2) b.MoveChar(2, 221, GetColor(2), 1);
  WriteLine(0, 0, size_.x, size_.y, b);
}

void History::Record() {
  if (link_ != nullptr) HistoryAdd(history_id_, link_->Text());
}

bool History::Open() {
  if (link_ == nullptr || owner_ == nullptr) return false;
  link_->Select();
  // Recording before the window is built puts the line's present text, unless empty, at the top of
  // the list.
  Record();
  Rect r = link_->GetBounds();
  r.a.x -= 1;
  r.b.x += 1;
  // The bottom is set from a.y before a.y moves up. A line at (10,5)-(30,6) gives (9,4)-(31,13),
  // which is then clipped to the owner's area inside its border.
  r.b.y = r.a.y + 8;
  r.a.y -= 1;
  Rect area = owner_->GetExtent();
  area.Grow(-1, -1);
  r.Intersect(area);
  // If clipping leaves too little room, the window moves to the corner of that area, at least 5
  // wide and 3 high even if the area is smaller.
  if (r.Height() < 3 || r.Width() < 5) r = Rect(area.a, Point{area.a.x + std::max(area.Width(), 5), area.a.y + std::max(std::min(area.Height(), 8), 3)});
  HistoryWindow w(r, history_id_);
  uint16_t c = owner_->ExecView(w);
  if (c != cmOK) return false;
  link_->SetText(w.Selection());
  link_->SelectAll(true);
  link_->DrawView();
  return true;
}

void History::HandleEvent(Event& e) {
  View::HandleEvent(e);
  if (e.what == evMouseDown) {
    ClearEvent(e);
    Open();
  } else if (e.what == evKeyDown && e.key.code == kbDown && link_ != nullptr && link_->GetState(sfFocused)) {
    ClearEvent(e);
    Open();
  } else if (e.what == evBroadcast) {
    // A focus loss counts only for the linked line, while cmRecordHistory makes every history view
    // that receives it record.
    if ((e.message.command == cmReleasedFocus && e.message.info == link_) ||
        e.message.command == cmRecordHistory)
      Record();
  }
}

HistoryWindow::HistoryWindow(const Rect& bounds, uint16_t history_id)
    : Window(bounds, "", wnNoNumber) {
  flags_ = wfClose;
  state_ &= static_cast<uint16_t>(~sfShadow);
  min_size_ = {3, 3};
  ScrollBar* bar = StandardScrollBar(true);
  list_ = Insert(std::make_unique<ListBox>(InteriorRect(), 1, bar));
  list_->SetItems(HistoryList(history_id));
  list_->Select();
}

std::string HistoryWindow::Selection() const {
  return list_->GetText(list_->Focused(), 0x7FFF);
}

void HistoryWindow::HandleEvent(Event& e) {
  // Tested before the base class sees the event, so a click outside closes the window and goes no
  // further.
  if (e.what == evMouseDown && !MouseInView(e.mouse.where)) {
    EndModal(cmCancel);
    ClearEvent(e);
    return;
  }
  Window::HandleEvent(e);
  if (e.what == evKeyDown && e.key.code == kbEsc) {
    EndModal(cmCancel);
    ClearEvent(e);
  } else if (e.what == evBroadcast && e.message.command == cmListItemSelected) {
    // Choosing in an empty list cancels, so Open doesn't overwrite the line with nothing.
    EndModal(list_->Range() > 0 ? cmOK : cmCancel);
    ClearEvent(e);
  }
}

}  // namespace textui
