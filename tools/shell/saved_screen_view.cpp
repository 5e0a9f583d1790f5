/*
 * Paints each view row from the saved cells that lie at the same global position.
 */
#include "tools/shell/saved_screen_view.h"

namespace kirva::shell {

SavedScreenView::SavedScreenView(const textui::Rect& bounds, const SavedScreen& screen)
    : View(bounds), screen_(screen) {}

void SavedScreenView::Draw() {
  const int width = Size().x;
  for (int y = 0; y < Size().y; ++y) {
    // A view whose row 0 sits on screen row 2 shows saved row 2 there, not saved row 0.
    const textui::Point at = MakeGlobal({0, y});
    textui::DrawBuffer b(width);
    for (int x = 0; x < width; ++x) {
      b[x].ch = screen_.CharAt(at.y, at.x + x);
      b[x].attr = screen_.AttributeAt(at.y, at.x + x);
    }
    WriteLine(0, y, width, 1, b);
  }
}

}  // namespace kirva::shell
