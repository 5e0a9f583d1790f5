/*
 * Turns keys, clicks and drags into a value between two limits and draws a thumb at the matching
 * cell. Each change of the value goes through SetParams, which clamps it and tells the owner when
 * it moved. ThumbPos maps a value to a cell and the drag loop in HandleEvent maps a cell back to a
 * value, so the two formulas have to be changed together.
 */
#include "platform/textui/scroll_bar.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/group.h"

namespace textui {

ScrollBar::ScrollBar(const Rect& bounds) : View(bounds) {
  grow_mode_ = Vertical() ? (gfGrowLoX | gfGrowHiX | gfGrowHiY) : (gfGrowLoY | gfGrowHiX | gfGrowHiY);
  event_mask_ |= evMouseAuto | evMouseMove;
}

void ScrollBar::SetParams(int value, int min, int max, int page_step, int arrow_step) {
  max = std::max(max, min);
  value = std::clamp(value, min, max);
  bool changed = value != value_;
  if (changed || min != min_ || max != max_) DrawView();
  value_ = value;
  min_ = min;
  max_ = max;
  page_step_ = page_step;
  arrow_step_ = arrow_step;
  // Only a moved value is broadcast, not a new range or step. A range can still move it: with
  // value 15, lowering max from 20 to 10 clamps it to 10 and the owner hears of it.
  if (changed) Changed();
}

void ScrollBar::Changed() {
  if (owner_ != nullptr) Message(owner_, evBroadcast, cmScrollBarChanged, this);
}

int ScrollBar::ThumbPos() const {
  int room = Length() - 3;  // cells between the arrows, less the thumb
  // An empty range would divide by zero below, so the thumb rests beside the first arrow.
  if (room <= 0 || max_ == min_) return 1;
  // Adding half the range rounds to the nearest cell: length 13 leaves room 10, and value 55 in
  // 0..100 gives 1 + (550 + 50) / 100 = 7.
  return 1 + static_cast<int>((static_cast<long>(value_ - min_) * room + (max_ - min_) / 2) / (max_ - min_));
}

void ScrollBar::Draw() {
  int len = Length();
  if (len <= 0) return;
  DrawBuffer b(len);
  b.MoveChar(0, 177, GetColor(1), len);
  b.MoveChar(0, Vertical() ? 30 : 17, GetColor(2), 1);
  if (len > 1) b.MoveChar(len - 1, Vertical() ? 31 : 16, GetColor(2), 1);
  if (len > 2 && max_ > min_) b.MoveChar(ThumbPos(), 254, GetColor(3), 1);
  if (Vertical()) {
    for (int y = 0; y < len; ++y) {
      DrawBuffer c(1);
      c[0] = b[y];
      WriteLine(0, y, 1, 1, c);
    }
  } else {
    WriteLine(0, 0, len, 1, b);
  }
}

bool ScrollBar::HandleKey(KeyCode key) {
  if (!GetState(sfVisible)) return false;
  int v = value_;
  if (Vertical()) {
    switch (key) {
      case kbUp: v -= arrow_step_; break;
      case kbDown: v += arrow_step_; break;
      case kbPgUp: v -= page_step_; break;
      case kbPgDn: v += page_step_; break;
      case kbCtrlPgUp: v = min_; break;
      case kbCtrlPgDn: v = max_; break;
      default: return false;
    }
  } else {
    switch (key) {
      case kbLeft: v -= arrow_step_; break;
      case kbRight: v += arrow_step_; break;
      case kbCtrlLeft: v -= page_step_; break;
      case kbCtrlRight: v += page_step_; break;
      case kbHome: v = min_; break;
      case kbEnd: v = max_; break;
      default: return false;
    }
  }
  // The key counts as used even when the value already stands at its limit, so it does not pass on
  // to another view.
  SetValue(v);
  return true;
}

void ScrollBar::HandleEvent(Event& e) {
  View::HandleEvent(e);
  if (e.what != evMouseDown) return;
  if (owner_ != nullptr) Message(owner_, evBroadcast, cmScrollBarClicked, this);
  auto part_at = [&](Point m) {
    int p = Vertical() ? m.y : m.x;
    if (p <= 0) return -1;                 // arrow back
    if (p >= Length() - 1) return 1;       // arrow forward
    // The sign of the result is the direction and the size is the kind of step: 1 for an arrow, 2
    // for a page area.
    int t = ThumbPos();
    if (p < t) return -2;
    if (p > t) return 2;
    return 0;                              // thumb
  };
  int part = part_at(MakeLocal(e.mouse.where));
  if (part == 0) {
    // Dragging the thumb.
    int room = Length() - 3;
    while (MouseEvent(e, evMouseMove | evMouseAuto)) {
      Point m = MakeLocal(e.mouse.where);
      int p = std::clamp((Vertical() ? m.y : m.x) - 1, 0, std::max(room, 0));
      if (room > 0) SetValue(min_ + static_cast<int>((static_cast<long>(p) * (max_ - min_) + room / 2) / room));
    }
  } else {
    do {
      // A continue here still runs the loop condition, so tracking goes on while the pointer is
      // elsewhere. Paging halts once the thumb reaches the pointer, because the part under it is
      // then no longer the one first pressed.
      if (!MouseInView(e.mouse.where) || part_at(MakeLocal(e.mouse.where)) != part) continue;
      int step = (part == -1 || part == 1) ? arrow_step_ : page_step_;
      SetValue(value_ + (part < 0 ? -step : step));
    } while (MouseEvent(e, evMouseAuto));
  }
  ClearEvent(e);
}

}  // namespace textui
