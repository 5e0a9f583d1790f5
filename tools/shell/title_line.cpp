/*
 * Paints a blank row with a fixed text centred in it, working from the view's current width at
 * each draw.
 */
#include "tools/shell/title_line.h"

#include <string_view>

namespace kirva::shell {

TitleLine::TitleLine(const textui::Rect& bounds) : View(bounds) { grow_mode_ = textui::gfGrowHiX; }

void TitleLine::Draw() {
  const std::string_view text = kTitleText;
  const int width = Size().x;
  textui::DrawBuffer b(width);
  b.MoveChar(0, ' ', GetColor(1), width);
  // 28 characters in 80 columns start at column 26; in a narrower view a negative start becomes 0.
  const int start = (width - static_cast<int>(text.size())) / 2;
  b.MoveStr(start > 0 ? start : 0, text, GetColor(1));
  WriteLine(0, 0, width, Size().y, b);
}

textui::Palette TitleLine::GetPalette() const {
  static constexpr char kPalette[] = {static_cast<char>(136)};
  return {kPalette, 1};
}

}  // namespace kirva::shell
