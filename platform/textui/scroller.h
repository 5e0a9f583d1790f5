// A scroller: a view onto a larger area (Limit()) of which it shows the part from Delta() on,
// kept in step with an optional horizontal and vertical scroll bar; cursor keys reach the bars.
// Derive and draw the area from Delta(). Palette: window entries 6 (normal), 7 (selected).
#pragma once

#include "platform/textui/view.h"

namespace textui {

class ScrollBar;

class Scroller : public View {
 public:
  Scroller(const Rect& bounds, ScrollBar* h_scroll_bar, ScrollBar* v_scroll_bar);

  void HandleEvent(Event& e) override;
  void ChangeBounds(const Rect& bounds) override;
  Palette GetPalette() const override { return "\x06\x07"; }

  void ScrollTo(int x, int y);
  void SetLimit(int x, int y);
  Point Delta() const { return delta_; }
  Point Limit() const { return limit_; }
  ScrollBar* HScrollBar() const { return h_scroll_bar_; }
  ScrollBar* VScrollBar() const { return v_scroll_bar_; }

 protected:
  // Called after the scroll position changed.
  virtual void ScrollDraw();
  Point delta_;
  Point limit_;
  ScrollBar* h_scroll_bar_;
  ScrollBar* v_scroll_bar_;

 private:
  void SetBars();
  bool updating_ = false;
};

}  // namespace textui
