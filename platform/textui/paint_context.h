// Where the views being painted write: the screen, the painted view's screen origin and the
// clip rectangle (screen coordinates). Set only while the program paints; outside of painting
// the view writes are dropped, so no view can draw over a window in front of it.
#pragma once

#include "platform/textui/geometry.h"
#include "platform/textui/screen_buffer.h"

namespace textui {

struct PaintContext {
  ScreenBuffer* screen = nullptr;
  Point origin;
  Rect clip;
};

PaintContext& CurrentPaint();

// Sets the paint context for one view and restores the previous one when it goes.
class PaintScope {
 public:
  PaintScope(Point origin, Rect clip) : saved_(CurrentPaint()) {
    CurrentPaint().origin = origin;
    CurrentPaint().clip = clip;
  }
  ~PaintScope() { CurrentPaint() = saved_; }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

 private:
  PaintContext saved_;
};

}  // namespace textui
