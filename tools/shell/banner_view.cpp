/*
 * Paints the blackout banner in layers: the whole view is filled with light shade, then each row
 * that BannerLayout names is written over it. The fill is needed because the banner lines stop
 * after their last dark run and the layout leaves some rows unused.
 */
#include "tools/shell/banner_view.h"

#include "platform/textui/program.h"
#include "tools/shell/banner.h"

namespace kirva::shell {

BannerView::BannerView(const textui::Rect& bounds) : View(bounds) {
  grow_mode_ = textui::gfGrowHiX | textui::gfGrowHiY;
}

void BannerView::Draw() {
  textui::Program* program = TheProgram();
  const std::uint8_t normal = program->PaletteEntry(1);  // the desktop background's colour
  const std::uint8_t highlight = GetColor(3);            // the dialog's third colour
  const int width = Size().x;
  textui::DrawBuffer fill(width);
  fill.MoveChar(0, static_cast<std::uint8_t>(kLightShade), normal, width);
  WriteLine(0, 0, width, Size().y, fill);
  const auto& lines = BannerLines();
  // The layout follows the program's height, not this view's: at 43 rows it runs to row 41. Rows
  // come in ascending order, so the first one past the view's bottom ends the loop.
  for (const BannerRow& r : BannerLayout(program->Size().y)) {
    if (r.row >= Size().y) break;
    textui::DrawBuffer b(width);
    b.MoveChar(0, static_cast<std::uint8_t>(kLightShade), normal, width);
    b.MoveCStr(0, lines[r.line], textui::MakePair(normal, highlight));
    WriteLine(0, r.row, width, 1, b);
  }
}

}  // namespace kirva::shell
