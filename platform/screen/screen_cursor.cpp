#include "platform/screen/screen_cursor.h"

#include <algorithm>

namespace kirva::screen {

ScreenCursor::ScreenCursor(int columns, int rows)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 0)) {}

void ScreenCursor::MoveTo(int column, int row) {
  column_ = std::clamp(column, 1, columns_);
  row_ = std::max(row, 1);
  if (rows_ > 0) row_ = std::min(row_, rows_);
}

void ScreenCursor::Advance() {
  if (column_ < columns_) {
    ++column_;
    return;
  }
  LineEnd();
}

void ScreenCursor::LineEnd() {
  column_ = 1;
  if (rows_ == 0 || row_ < rows_) ++row_;
}

}  // namespace kirva::screen
