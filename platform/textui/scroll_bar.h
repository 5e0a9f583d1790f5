// A scroll bar: a vertical or horizontal bar (its shape decides) with arrows, page areas and a
// thumb, holding value within [min, max] with arrow and page steps. Clicking or dragging changes
// the value; a change is broadcast to the owner as cmScrollBarChanged (info: the bar). Views
// that use it can also give it their keys (HandleKey) so that cursor keys scroll.
// Palette: 1 page area, 2 arrows, 3 thumb (indices into the owner's palette: 4, 5, 5).
#pragma once

#include "platform/textui/view.h"

namespace textui {

class ScrollBar : public View {
 public:
  explicit ScrollBar(const Rect& bounds);

  void Draw() override;
  void HandleEvent(Event& e) override;
  Palette GetPalette() const override { return "\x04\x05\x05"; }

  void SetParams(int value, int min, int max, int page_step, int arrow_step);
  void SetRange(int min, int max) { SetParams(value_, min, max, page_step_, arrow_step_); }
  void SetStep(int page, int arrow) { SetParams(value_, min_, max_, page, arrow); }
  void SetValue(int value) { SetParams(value, min_, max_, page_step_, arrow_step_); }
  int Value() const { return value_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  bool Vertical() const { return size_.x == 1; }
  // Cursor keys for this bar's direction (Up/Down/PgUp/PgDn/Ctrl+PgUp/Ctrl+PgDn vertically,
  // Left/Right/Ctrl+Left/Ctrl+Right/Home/End horizontally); true when the key was used.
  bool HandleKey(KeyCode key);

 private:
  int Length() const { return Vertical() ? size_.y : size_.x; }
  int ThumbPos() const;
  void Changed();

  int value_ = 0;
  int min_ = 0;
  int max_ = 0;
  int page_step_ = 1;
  int arrow_step_ = 1;
};

}  // namespace textui
