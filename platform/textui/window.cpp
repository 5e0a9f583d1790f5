/*
 * Turns a group into a framed window that can be closed, zoomed, moved and resized. HandleEvent
 * lets the group's views see an event first, then turns leftover commands into calls to Close,
 * Zoom or DragWindow. Zooming and dragging share WorkArea and SizeLimits, and zoom_rect_ holds the
 * bounds to return to.
 */
#include "platform/textui/window.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/desktop.h"
#include "platform/textui/frame.h"
#include "platform/textui/program.h"
#include "platform/textui/scroll_bar.h"

namespace textui {

Window::Window(const Rect& bounds, std::string title, int number)
    : Group(bounds), title_(std::move(title)), number_(number) {
  options_ |= ofSelectable | ofTopSelect;
  state_ |= sfShadow;
  grow_mode_ = gfGrowAll | gfGrowRel;
  drag_mode_ = dmLimitLoY;
  zoom_rect_ = GetBounds();
  // The frame is sized in window coordinates; the group owns it and frame_ only points to it.
  frame_ = Insert(std::make_unique<Frame>(GetExtent()));
}

Palette Window::GetPalette() const {
  switch (colors_) {
    case WindowColors::kBlue: return "\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F";
    case WindowColors::kCyan: return "\x10\x11\x12\x13\x14\x15\x16\x17";
    case WindowColors::kGray: return "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F";
  }
  return {};
}

void Window::Close() {
  // A modal run asks Valid itself when it ends, so the question is asked once either way.
  if (GetState(sfModal)) {
    EndModal(cmClose);
    return;
  }
  if (!Valid(cmClose)) return;
  // The window may be gone after this call, so no member may be used below it.
  if (owner_ != nullptr) owner_->Destroy(this);
}

Rect Window::WorkArea() const {
  if (owner_ == nullptr) return GetBounds();
  Program* p = TheProgram();
  // The desktop's bounds, not its extent, because the result must be in the coordinates of the
  // program, which is the owner here.
  if (p != nullptr && owner_ == p && p->GetDesktop() != nullptr) return p->GetDesktop()->GetBounds();
  return owner_->GetExtent();
}

namespace {

Rect ZoomedBounds(const Window& w) {
  Point mn, mx;
  w.SizeLimits(mn, mx);
  Rect r = w.WorkArea();
  r.b.x = r.a.x + std::min(r.Width(), mx.x);
  r.b.y = r.a.y + std::min(r.Height(), mx.y);
  return r;
}

}  // namespace

// No flag is kept: a zoomed window that is moved or resized no longer counts as zoomed, and the
// next Zoom saves its new bounds.
bool Window::Zoomed() const { return owner_ != nullptr && GetBounds() == ZoomedBounds(*this); }

void Window::Zoom() {
  if (owner_ == nullptr) return;
  if (!Zoomed()) {
    zoom_rect_ = GetBounds();
    Locate(ZoomedBounds(*this));
  } else {
    Locate(zoom_rect_);
  }
}

void Window::DragWindow(Event& e, uint8_t mode) {
  if (owner_ == nullptr) return;
  Point mn, mx;
  SizeLimits(mn, mx);
  uint8_t allowed = 0;
  if (flags_ & wfMove) allowed |= dmDragMove;
  if (flags_ & wfGrow) allowed |= dmDragGrow;
  // Drops what the flags forbid: without wfGrow, a request to move and grow becomes move only.
  mode &= allowed;
  if (mode == 0) return;
  DragView(e, static_cast<uint8_t>(drag_mode_ | mode), WorkArea(), mn, mx);
}

void Window::SizeLimits(Point& min, Point& max) const {
  View::SizeLimits(min, max);
  min = min_size_;
}

void Window::HandleEvent(Event& e) {
  // An event used by the group comes back as evNothing and matches no branch below.
  Group::HandleEvent(e);
  if (e.what == evCommand) {
    // A command without info is meant for whichever window gets it; one naming another window is
    // ignored.
    bool mine = e.message.info == nullptr || e.message.info == this;
    switch (e.message.command) {
      case cmResize:
        if (mine && (flags_ & (wfMove | wfGrow))) {
          // e is a command, not a mouse press, so DragView takes its keyboard path.
          DragWindow(e, dmDragMove | dmDragGrow);
          ClearEvent(e);
        }
        break;
      case cmClose:
        if (mine && (flags_ & wfClose)) {
          // Cleared before Close, which may destroy this window.
          ClearEvent(e);
          Close();
        }
        break;
      case cmZoom:
        if (mine && (flags_ & wfZoom)) {
          ClearEvent(e);
          Zoom();
        }
        break;
      default: break;
    }
  } else if (e.what == evKeyDown) {
    if (e.key.code == kbTab || e.key.code == kbShiftTab) {
      SelectNext(e.key.code == kbTab);
      ClearEvent(e);
    }
  } else if (e.what == evBroadcast && e.message.command == cmSelectWindowNum) {
    if (e.message.value == number_ && (options_ & ofSelectable) && number_ != wnNoNumber) {
      Select();
      ClearEvent(e);
    }
  }
}

void Window::SetState(uint16_t state, bool enable) {
  Group::SetState(state, enable);
  // The nested call carries only sfActive, so the recursion stops after one step.
  if (state & sfSelected) SetState(sfActive, enable);
}

// In a 40 x 12 window the vertical bar covers (39, 1) to (40, 11) and the horizontal one (2, 11)
// to (38, 12). The window owns the returned bar.
ScrollBar* Window::StandardScrollBar(bool vertical) {
  Rect r = GetExtent();
  if (vertical) r = Rect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
  else r = Rect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
  auto bar = std::make_unique<ScrollBar>(r);
  return Insert(std::move(bar));
}

}  // namespace textui
