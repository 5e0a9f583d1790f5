// A window: a group with a frame, a title, an optional number (Alt+number selects it), and
// flags for moving, resizing, closing and zooming. It moves and resizes by mouse on its frame
// and by keys after cmResize (Ctrl+F5): arrows move, Shift+arrows resize, Enter keeps, Esc
// undoes. The window palette has 8 entries: passive frame, active frame, frame icons,
// scroll-bar page, scroll-bar controls, normal text, selected text, reserved.
//
// Usage: auto w = std::make_unique<Window>(Rect(0,0,40,12), "Title", 1);
//        w->Insert(std::make_unique<MyInterior>(w->InteriorRect()));
//        desktop->Insert(std::move(w));
#pragma once

#include <string>

#include "platform/textui/group.h"

namespace textui {

class Frame;
class ScrollBar;

inline constexpr uint8_t wfMove = 0x01;
inline constexpr uint8_t wfGrow = 0x02;
inline constexpr uint8_t wfClose = 0x04;
inline constexpr uint8_t wfZoom = 0x08;

enum class WindowColors { kBlue, kCyan, kGray };

inline constexpr int wnNoNumber = 0;

class Window : public Group {
 public:
  Window(const Rect& bounds, std::string title, int number = wnNoNumber);

  void HandleEvent(Event& e) override;
  void SetState(uint16_t state, bool enable) override;
  void SizeLimits(Point& min, Point& max) const override;
  Palette GetPalette() const override;

  // A modal run ends with cmClose (its Valid check decides); otherwise the owner destroys the
  // window if Valid(cmClose).
  virtual void Close();
  // Toggles between the whole work area (as large as the size limits allow) and the bounds
  // before zooming.
  virtual void Zoom();
  bool Zoomed() const;
  // Where the window may be zoomed and dragged, in the owner's coordinates: the owner's whole
  // area, but the desktop's area for a window run over the whole program, so that it never
  // covers the menu bar or the status line.
  Rect WorkArea() const;
  // Starts moving or resizing by mouse (e is the press) or by keys (any other event).
  void DragWindow(Event& e, uint8_t mode);
  // The area inside the frame, in window coordinates.
  Rect InteriorRect() const { return Rect(1, 1, size_.x - 1, size_.y - 1); }
  // A scroll bar on the right (vertical) or bottom (horizontal) frame line, inserted.
  ScrollBar* StandardScrollBar(bool vertical);

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); DrawView(); }
  int Number() const { return number_; }
  Frame* GetFrame() const { return frame_; }

  uint8_t flags_ = wfMove | wfGrow | wfClose | wfZoom;
  WindowColors colors_ = WindowColors::kBlue;
  Point min_size_{16, 6};

 protected:
  std::string title_;
  int number_;
  Rect zoom_rect_;
  Frame* frame_ = nullptr;
};

}  // namespace textui
