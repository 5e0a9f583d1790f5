/*
 * Shows a window of a numbered list, filled column by column from top_item_, and keeps focused_
 * inside both the range and the window. Keys, clicks and scroll bar changes all end in FocusItem,
 * which clamps, scrolls, updates the bar and redraws. Choosing an item goes through SelectItem,
 * which only tells the owner. ListBox supplies the texts from its own vector and must set the
 * range whenever that changes.
 */
#include "platform/textui/list_viewer.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/group.h"
#include "platform/textui/scroll_bar.h"

namespace textui {

// At least one column, because the widths are divided by num_cols_. The scroll bar may be null.
ListViewer::ListViewer(const Rect& bounds, int num_cols, ScrollBar* v_scroll_bar)
    : View(bounds), num_cols_(std::max(num_cols, 1)), v_scroll_bar_(v_scroll_bar) {
  options_ |= ofSelectable | ofFirstClick;
  event_mask_ |= evBroadcast;
  grow_mode_ = gfGrowHiX | gfGrowHiY;
}

// An empty list keeps focused_ at 0 although there is no item 0, so users of it must check range_
// first. The page step is one less than the visible items, so one stays in view.
void ListViewer::SetRange(int range) {
  range_ = std::max(range, 0);
  focused_ = std::clamp(focused_, 0, std::max(range_ - 1, 0));
  top_item_ = std::clamp(top_item_, 0, std::max(range_ - 1, 0));
  if (v_scroll_bar_ != nullptr)
    v_scroll_bar_->SetParams(focused_, 0, std::max(range_ - 1, 0), std::max(VisibleItems() - 1, 1), 1);
  DrawView();
}

// One column scrolls by the least amount: with 10 rows, item 12 gives top 3. Several columns keep
// the top at a column start: with 3 columns of 10 and top 0, item 34 gives 34 - 4 - 20 = 10 and
// lands in the last column.
void ListViewer::FocusItem(int item) {
  if (range_ == 0) return;
  focused_ = std::clamp(item, 0, range_ - 1);
  int visible = std::max(VisibleItems(), 1);
  if (focused_ < top_item_) top_item_ = num_cols_ == 1 ? focused_ : focused_ - focused_ % size_.y;
  else if (focused_ >= top_item_ + visible)
    top_item_ = num_cols_ == 1 ? focused_ - visible + 1 : focused_ - focused_ % size_.y - size_.y * (num_cols_ - 1);
  top_item_ = std::max(top_item_, 0);
  // focused_ is already set, so a change broadcast for this value finds nothing to do in
  // HandleEvent and does not loop.
  if (v_scroll_bar_ != nullptr) v_scroll_bar_->SetValue(focused_);
  DrawView();
}

void ListViewer::SelectItem(int item) {
  (void)item;
  if (owner_ != nullptr) Message(owner_, evBroadcast, cmListItemSelected, this);
}

void ListViewer::Draw() {
  bool active = GetState(sfSelected | sfActive) || GetState(sfFocused);
  uint8_t normal = GetColor(active ? 1 : 2);
  uint8_t focused = GetColor(3);
  uint8_t selected = GetColor(4);
  uint8_t divider = GetColor(5);
  int col_w = size_.x / num_cols_;
  for (int y = 0; y < size_.y; ++y) {
    DrawBuffer b(size_.x);
    b.MoveChar(0, ' ', normal, size_.x);
    for (int c = 0; c < num_cols_; ++c) {
      int item = top_item_ + c * size_.y + y;
      int x = c * col_w;
      // The last column takes the leftover width, the others give one cell to the divider: width
      // 32 in 3 columns gives 9, 9 and 12.
      int w = c == num_cols_ - 1 ? size_.x - x : col_w - 1;
      if (item < range_) {
        uint8_t color = normal;
        // Without the focus, the current item falls through to IsSelected, which by default still
        // marks it.
        if (item == focused_ && GetState(sfFocused)) color = focused;
        else if (IsSelected(item)) color = selected;
        b.MoveChar(x, ' ', color, w);
        // The text is cut again because an override of GetText may return more than max_len.
        b.MoveStr(x + 1, GetText(item, std::max(w - 1, 0)).substr(0, static_cast<size_t>(std::max(w - 1, 0))), color);
      }
      if (c < num_cols_ - 1) b.MoveChar(x + col_w - 1, 179, divider, 1);
    }
    WriteLine(0, y, size_.x, 1, b);
  }
}

void ListViewer::HandleEvent(Event& e) {
  View::HandleEvent(e);
  if (e.what == evMouseDown) {
    Point m = MakeLocal(e.mouse.where);
    int col_w = std::max(size_.x / num_cols_, 1);
    // Uses the column order of Draw: with 10 rows, top 0 and columns 10 wide, a click at 12,3 is
    // item 13.
    int item = top_item_ + (m.x / col_w) * size_.y + m.y;
    if (item < range_) {
      FocusItem(item);
      // FocusItem has run first, so focused_ is the item under the mouse.
      if (e.mouse.double_click) SelectItem(focused_);
    }
    ClearEvent(e);
  } else if (e.what == evKeyDown) {
    if (range_ == 0) return;
    int page = std::max(VisibleItems(), 1);
    int to = focused_;
    switch (e.key.code) {
      case kbUp: to = focused_ - 1; break;
      case kbDown: to = focused_ + 1; break;
      // With one column Left and Right return uncleared, so other views can still use them.
      case kbLeft: if (num_cols_ > 1) to = focused_ - size_.y; else return; break;
      case kbRight: if (num_cols_ > 1) to = focused_ + size_.y; else return; break;
      case kbPgUp: to = focused_ - page; break;
      case kbPgDn: to = focused_ + page; break;
      case kbHome: to = top_item_; break;
      // Home and End stay within the visible window. FocusItem clamps any overshoot: 5 items on a
      // page of 10 give 9, then 4.
      case kbEnd: to = top_item_ + page - 1; break;
      case kbCtrlPgUp: to = 0; break;
      case kbCtrlPgDn: to = range_ - 1; break;
      case kbEnter:
        SelectItem(focused_);
        ClearEvent(e);
        return;
      default:
        if (KeyChar(e.key.code) == ' ') {
          SelectItem(focused_);
          ClearEvent(e);
        }
        return;
    }
    FocusItem(to);
    ClearEvent(e);
  } else if (e.what == evBroadcast && v_scroll_bar_ != nullptr && e.message.info == v_scroll_bar_ &&
             e.message.command == cmScrollBarChanged) {
    if (v_scroll_bar_->Value() != focused_) FocusItem(v_scroll_bar_->Value());
  }
}

void ListViewer::SetState(uint16_t state, bool enable) {
  View::SetState(state, enable);
  if ((state & (sfSelected | sfActive | sfVisible)) && v_scroll_bar_ != nullptr)
    v_scroll_bar_->DrawView();
}

// A new size changes only the bar's page step; its range and value stay.
void ListViewer::ChangeBounds(const Rect& bounds) {
  View::ChangeBounds(bounds);
  if (v_scroll_bar_ != nullptr) v_scroll_bar_->SetStep(std::max(VisibleItems() - 1, 1), 1);
}

ListBox::ListBox(const Rect& bounds, int num_cols, ScrollBar* v_scroll_bar)
    : ListViewer(bounds, num_cols, v_scroll_bar) {}

std::string ListBox::GetText(int item, int max_len) const {
  if (item < 0 || item >= static_cast<int>(items_.size())) return {};
  return items_[item].substr(0, static_cast<size_t>(std::max(max_len, 0)));
}

void ListBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // Reset before SetRange, which hands focused_ to the scroll bar and redraws; otherwise the old
  // position would carry over to the new list.
  focused_ = 0;
  top_item_ = 0;
  SetRange(static_cast<int>(items_.size()));
}

}  // namespace textui
