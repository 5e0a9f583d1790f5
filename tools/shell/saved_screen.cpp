/*
 * Holds a copy of a text screen and answers for a cell at any row and column, with blanks where
 * nothing is saved.
 */
#include "tools/shell/saved_screen.h"

namespace kirva::shell {

SavedScreen SavedScreen::FromImage(const std::vector<std::uint8_t>& image) {
  SavedScreen screen;
  for (int rows : {25, 50}) {
    // 25 rows need 25 * 80 * 2 = 4000 bytes, 50 rows 8000; no match leaves zero rows.
    if (image.size() == static_cast<std::size_t>(rows) * kSavedScreenColumns * 2) {
      screen.rows_ = rows;
      screen.cells_ = image;
    }
  }
  return screen;
}

// Zero rows make this false for every cell, so empty cells_ are not indexed.
bool SavedScreen::Holds(int row, int column) const {
  return row >= 0 && row < rows_ && column >= 0 && column < kSavedScreenColumns;
}

// Row 1, column 79 gives (80 + 79) * 2 = 318; its attribute follows at 319.
std::size_t SavedScreen::Offset(int row, int column) const {
  return (static_cast<std::size_t>(row) * kSavedScreenColumns + static_cast<std::size_t>(column)) * 2;
}

std::uint8_t SavedScreen::CharAt(int row, int column) const {
  return Holds(row, column) ? cells_[Offset(row, column)] : 0x20;
}

std::uint8_t SavedScreen::AttributeAt(int row, int column) const {
  return Holds(row, column) ? cells_[Offset(row, column) + 1] : 0x07;
}

}  // namespace kirva::shell
