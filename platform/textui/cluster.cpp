/*
 * Lays out, draws and works a group of marked items, leaving the meaning of a mark to the derived
 * class. Clicks, Space and hot letters set sel_ and call Press, while arrow keys set it and call
 * MovedTo; a redraw then asks Marked for each item. Drawing and hit testing share ItemPos, so they
 * agree on where an item is.
 */
#include "platform/textui/cluster.h"

#include <algorithm>

#include "platform/textui/menu.h"

namespace textui {

Cluster::Cluster(const Rect& bounds, std::vector<std::string> items)
    : View(bounds), items_(std::move(items)) {
  // Pre- and post-processing let the cluster see keys while another view has the focus, which its
  // Alt hot letters need.
  options_ |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  state_ |= sfCursorVis;
}

int Cluster::Column(int item) const {
  // Items run down the rows, then on in the next column, which starts after the widest item
  // of the columns before it.
  if (size_.y <= 0) return 0;
  // With two rows and items 3, 5 and 4 cells wide, item 2 opens the second column at 5 + 6 = 11.
  int col = 0, width = 0, x = 0;
  for (int i = 0; i <= item && i < Count(); ++i) {
    if (i % size_.y == 0 && i > 0) {
      x += width + 6;
      width = 0;
      ++col;
    }
    width = std::max(width, TildeLength(items_[i]));
  }
  return x;
}

Point Cluster::ItemPos(int item) const {
  return {Column(item), size_.y > 0 ? item % size_.y : 0};
}

int Cluster::ItemAt(Point p) const {
  for (int i = 0; i < Count(); ++i) {
    Point q = ItemPos(i);
    // An item's area reaches to the next column, or to the right edge when no item follows in its
    // row.
    int next = (i + size_.y < Count()) ? Column(i + size_.y) : size_.x;
    if (p.y == q.y && p.x >= q.x && p.x < next) return i;
  }
  return -1;
}

void Cluster::Draw() {
  uint8_t normal = GetColor(GetState(sfDisabled) ? 4 : 1);
  uint8_t selected = GetColor(2);
  uint8_t shortcut = GetColor(3);
  for (int y = 0; y < size_.y; ++y) {
    DrawBuffer b(size_.x);
    b.MoveChar(0, ' ', normal, size_.x);
    for (int i = y; i < Count(); i += std::max(size_.y, 1)) {
      Point p = ItemPos(i);
      if (p.y != y) continue;
      bool focus = GetState(sfFocused) && i == sel_;
      uint8_t color = focus ? selected : normal;
      std::string_view icon = Icon();
      b.MoveStr(p.x, icon, color);
      if (Marked(i)) b.PutChar(p.x + 2, MarkChar());
      b.MoveCStr(p.x + static_cast<int>(icon.size()), items_[i], MakePair(color, shortcut));
    }
    WriteLine(0, y, size_.x, 1, b);
  }
  Point c = ItemPos(sel_);
  cursor_ = {c.x + 2, c.y};
}

void Cluster::HandleEvent(Event& e) {
  View::HandleEvent(e);
  if (GetState(sfDisabled) || Count() == 0) return;
  if (e.what == evMouseDown) {
    int i = ItemAt(MakeLocal(e.mouse.where));
    if (i >= 0) {
      sel_ = i;
      Press(i);
      DrawView();
    }
    ClearEvent(e);
    return;
  }
  if (e.what != evKeyDown) return;
  bool focused = GetState(sfFocused);
  if (focused) {
    int to = sel_;
    if (e.key.code == kbDown) to = (sel_ + 1) % std::max(Count(), 1);
    else if (e.key.code == kbUp) to = (sel_ + Count() - 1) % std::max(Count(), 1);
    else if (e.key.code == kbRight && sel_ + size_.y < Count()) to = sel_ + size_.y;
    else if (e.key.code == kbLeft && sel_ - size_.y >= 0) to = sel_ - size_.y;
    // Up and Down are used up even when a single item wraps onto itself; Left and Right at an edge
    // pass on.
    if (to != sel_ || e.key.code == kbDown || e.key.code == kbUp) {
      sel_ = to;
      MovedTo(to);
      DrawView();
      ClearEvent(e);
      return;
    }
    if (KeyChar(e.key.code) == ' ') {
      Press(sel_);
      DrawView();
      ClearEvent(e);
      return;
    }
  }
  char alt = AltChar(e.key.code);
  uint8_t c = KeyChar(e.key.code);
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  for (int i = 0; i < Count(); ++i) {
    MenuItem m;
    m.name = items_[i];
    char hot = m.HotLetter();
    // Zero means no hot letter and must not be compared with the key.
    if (hot == 0) continue;
    if (alt == hot || (focused && c == static_cast<uint8_t>(hot))) {
      Select();
      sel_ = i;
      Press(i);
      DrawView();
      ClearEvent(e);
      return;
    }
  }
}

}  // namespace textui
