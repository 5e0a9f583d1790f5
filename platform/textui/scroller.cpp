/*
 * Holds a scroll offset and keeps up to two scroll bars showing the same position. A change made
 * by the view runs from ScrollTo through SetBars to the bars; a change made on a bar comes back as
 * a broadcast, which HandleEvent copies into the offset.
 */
#include "platform/textui/scroller.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/scroll_bar.h"

namespace textui {

Scroller::Scroller(const Rect& bounds, ScrollBar* h, ScrollBar* v)
    : View(bounds), h_scroll_bar_(h), v_scroll_bar_(v) {
  options_ |= ofSelectable;
  event_mask_ |= evBroadcast;
  grow_mode_ = gfGrowHiX | gfGrowHiY;
}

void Scroller::SetBars() {
  // The horizontal bar can broadcast its new value while the vertical one still holds the old.
  // Without this flag HandleEvent would copy that mix into delta_ and undo half of the move.
  updating_ = true;
  if (h_scroll_bar_ != nullptr)
    h_scroll_bar_->SetParams(delta_.x, 0, std::max(limit_.x - size_.x, 0), std::max(size_.x - 1, 1), 1);
  if (v_scroll_bar_ != nullptr)
    v_scroll_bar_->SetParams(delta_.y, 0, std::max(limit_.y - size_.y, 0), std::max(size_.y - 1, 1), 1);
  updating_ = false;
}

void Scroller::ScrollTo(int x, int y) {
  // The last offset still fills the view: limit 100 with size 20 allows 0 to 80, and an area
  // smaller than the view stays at 0.
  x = std::clamp(x, 0, std::max(limit_.x - size_.x, 0));
  y = std::clamp(y, 0, std::max(limit_.y - size_.y, 0));
  bool changed = x != delta_.x || y != delta_.y;
  delta_ = {x, y};
  SetBars();
  if (changed) ScrollDraw();
}

void Scroller::SetLimit(int x, int y) {
  limit_ = {std::max(x, 0), std::max(y, 0)};
  ScrollTo(delta_.x, delta_.y);
  SetBars();
  DrawView();
}

void Scroller::ScrollDraw() { DrawView(); }

void Scroller::ChangeBounds(const Rect& bounds) {
  View::ChangeBounds(bounds);
  ScrollTo(delta_.x, delta_.y);
  SetBars();
}

void Scroller::HandleEvent(Event& e) {
  View::HandleEvent(e);
  if (e.what == evKeyDown) {
    if ((v_scroll_bar_ != nullptr && v_scroll_bar_->HandleKey(e.key.code)) ||
        (h_scroll_bar_ != nullptr && h_scroll_bar_->HandleKey(e.key.code)))
      ClearEvent(e);
  } else if (e.what == evBroadcast && e.message.command == cmScrollBarChanged && !updating_ &&
             (e.message.info == h_scroll_bar_ || e.message.info == v_scroll_bar_)) {
    int x = h_scroll_bar_ != nullptr ? h_scroll_bar_->Value() : delta_.x;
    int y = v_scroll_bar_ != nullptr ? v_scroll_bar_->Value() : delta_.y;
    if (x != delta_.x || y != delta_.y) {
      delta_ = {x, y};
      ScrollDraw();
    }
  }
}

}  // namespace textui
