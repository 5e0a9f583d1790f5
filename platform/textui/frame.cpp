/*
 * Draws a window's border, title, number and icons, and turns mouse presses on them into window
 * commands or drags. Both halves work from the window's flags and the same column positions, so
 * moving an icon in the drawing means moving its hit range too. Without an owning window only the
 * plain border is drawn and presses are left alone.
 */
#include "platform/textui/frame.h"

#include <string>

#include "platform/textui/commands.h"
#include "platform/textui/window.h"

namespace textui {

namespace {

struct Border {
  uint8_t tl, tr, bl, br, h, v;
};
constexpr Border kDouble{201, 187, 200, 188, 205, 186};
constexpr Border kSingle{218, 191, 192, 217, 196, 179};

}  // namespace

Frame::Frame(const Rect& bounds) : View(bounds) {
  grow_mode_ = gfGrowHiX | gfGrowHiY;
  event_mask_ |= evBroadcast;
}

Window* Frame::OwnerWindow() const { return dynamic_cast<Window*>(owner_); }

void Frame::Draw() {
  Window* w = OwnerWindow();
  int width = size_.x;
  if (width <= 0 || size_.y <= 0) return;
  // The double border and the icons need a selected owner; while the frame is in the dragging
  // state it falls back to the single border.
  bool active = owner_ != nullptr && owner_->GetState(sfSelected) && !GetState(sfDragging);
  const Border& bd = active ? kDouble : kSingle;
  uint8_t frame = GetColor(active ? 2 : 1);
  uint8_t icons = GetColor(3);
  uint8_t flags = w != nullptr ? w->flags_ : 0;

  DrawBuffer b(width);
  b.MoveChar(0, bd.h, frame, width);
  b.PutChar(0, bd.tl);
  b.PutChar(width - 1, bd.tr);
  if (w != nullptr) {
    int reserved = 10;  // room for the icons at both ends
    std::string title = w->Title();
    int room = width - reserved;
    if (room > 2 && !title.empty()) {
      // Leaves room for the blank on each side. At width 30 the room is 20, so the title is cut to
      // 18 characters and starts, with its blank, at column 5.
      if (static_cast<int>(title.size()) > room - 2) title.resize(room - 2);
      std::string shown = " " + title + " ";
      b.MoveStr((width - static_cast<int>(shown.size())) / 2, shown, frame);
    }
    // Limited to 1 through 9 because the number gets one cell. With a zoom icon it moves left,
    // since that icon covers columns width - 5 to width - 3.
    if (w->Number() > 0 && w->Number() < 10 && width > 12)
      b.PutChar(width - ((flags & wfZoom) ? 7 : 3), static_cast<uint8_t>('0' + w->Number()));
    if (active && (flags & wfClose) && width > 6) {
      b.MoveStr(2, "[ ]", frame);
      b.PutChar(3, 254);
      b.PutAttr(3, icons);
    }
    if (active && (flags & wfZoom) && width > 10) {
      b.MoveStr(width - 5, "[ ]", frame);
      b.PutChar(width - 4, w->Zoomed() ? 18 : 24);
      b.PutAttr(width - 4, icons);
    }
  }
  WriteLine(0, 0, width, 1, b);

  DrawBuffer mid(width);
  mid.MoveChar(0, ' ', frame, width);
  mid.PutChar(0, bd.v);
  mid.PutChar(width - 1, bd.v);
  if (size_.y > 2) WriteLine(0, 1, width, size_.y - 2, mid);

  if (size_.y > 1) {
    DrawBuffer bot(width);
    bot.MoveChar(0, bd.h, frame, width);
    bot.PutChar(0, bd.bl);
    bot.PutChar(width - 1, bd.br);
    if (active && (flags & wfGrow) && width > 2) {
      // The grow corner covers the last two columns, the same two that HandleEvent accepts for
      // resizing.
      bot.MoveChar(width - 2, 196, icons, 1);
      bot.MoveChar(width - 1, 217, icons, 1);
    }
    WriteLine(0, size_.y - 1, width, 1, bot);
  }
}

void Frame::HandleEvent(Event& e) {
  View::HandleEvent(e);
  Window* w = OwnerWindow();
  if (w == nullptr || e.what != evMouseDown) return;
  Point m = MakeLocal(e.mouse.where);
  uint8_t flags = w->flags_;
  if (m.y == 0) {
    bool on_close = (flags & wfClose) && m.x >= 2 && m.x <= 4;
    bool on_zoom = (flags & wfZoom) && m.x >= size_.x - 5 && m.x <= size_.x - 3;
    if (on_close || on_zoom) {
      uint16_t command = on_close ? cmClose : cmZoom;
      // The icon acts when the button is let go over it.
      Event t = e;
      // Swallows moves and repeats until another mouse event ends the loop, normally the release.
      // Working on a copy leaves the original press to be cleared afterwards.
      while (MouseEvent(t, evMouseMove | evMouseAuto)) {}
      Point up = MakeLocal(t.mouse.where);
      bool still = up.y == 0 && (on_close ? (up.x >= 2 && up.x <= 4)
                                          : (up.x >= size_.x - 5 && up.x <= size_.x - 3));
      if (still) PutEvent(Event::Command(command, w));
      ClearEvent(e);
      return;
    }
    if (e.mouse.double_click && (flags & wfZoom)) {
      PutEvent(Event::Command(cmZoom, w));
      ClearEvent(e);
      return;
    }
    // Reached only when the press missed the icons and did not zoom, so those presses never start
    // a move.
    if (flags & wfMove) {
      w->DragWindow(e, dmDragMove);
      ClearEvent(e);
    }
    return;
  }
  if ((flags & wfGrow) && m.y == size_.y - 1 && m.x >= size_.x - 2) {
    w->DragWindow(e, dmDragGrow);
    ClearEvent(e);
  }
}

}  // namespace textui
