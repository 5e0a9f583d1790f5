// The frame of a window: border (double while the window is active, single while passive or
// dragged), centred title, window number, close icon at the left and zoom icon at the right of
// the top line, and the resize corner. Clicks on the icons send cmClose / cmZoom to the window;
// dragging the top line moves it, dragging the corner resizes it, a double click zooms it.
#pragma once

#include "platform/textui/view.h"

namespace textui {

class Window;

class Frame : public View {
 public:
  explicit Frame(const Rect& bounds);
  void Draw() override;
  void HandleEvent(Event& e) override;
  // Frame colours: 1 passive border, 2 active border, 3 icons (indices into the window's palette).
  Palette GetPalette() const override { return "\x01\x02\x03"; }

 private:
  Window* OwnerWindow() const;
};

}  // namespace textui
