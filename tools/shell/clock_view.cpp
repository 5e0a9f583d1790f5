/*
 * Shows a stored time and replaces it when Update finds that the time source has moved on.
 */
#include "tools/shell/clock_view.h"

#include "tools/shell/clock_text.h"

namespace kirva::shell {

// shown_ is filled by calling now_, so now_ must stay declared before it in the class.
ClockView::ClockView(const textui::Rect& bounds, std::function<TimeOfDay()> now)
    : View(bounds), now_(std::move(now)), shown_(now_()) {}

void ClockView::Draw() {
  textui::DrawBuffer b(Size().x);
  b.MoveChar(0, ' ', GetColor(1), Size().x);
  b.MoveStr(0, ClockText(shown_.hour, shown_.minute, shown_.second), GetColor(1));
  WriteLine(0, 0, Size().x, 1, b);
}

textui::Palette ClockView::GetPalette() const {
  static constexpr char kPalette[] = {static_cast<char>(137)};
  return {kPalette, 1};
}

void ClockView::Update() {
  const TimeOfDay now = now_();
  if (now == shown_) return;
  // Stored before drawing, because Draw reads shown_.
  shown_ = now;
  DrawView();
}

}  // namespace kirva::shell
