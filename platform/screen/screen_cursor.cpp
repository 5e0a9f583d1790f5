/*
 * Counts where the next character goes and does no output itself.
 */
#include "platform/screen/screen_cursor.h"

#include <algorithm>

namespace kirva::screen {

ScreenCursor::ScreenCursor(int columns, int rows, bool late_wrap)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 0)), late_wrap_(late_wrap) {}

void ScreenCursor::MoveTo(int column, int row) {
  wrap_pending_ = false;
  column_ = std::clamp(column, 1, columns_);
  row_ = std::max(row, 1);
  if (rows_ > 0) row_ = std::min(row_, rows_);
}

void ScreenCursor::Advance() {
  // With 80 columns and late wrap, the 80th character leaves the column at 80; the 81st first goes
  // to the next row and then advances to column 2.
  if (wrap_pending_) LineEnd();  // the character went to the start of the next row
  if (column_ < columns_) {
    ++column_;
    return;
  }
  if (late_wrap_) {
    wrap_pending_ = true;
  } else {
    LineEnd();
  }
}

void ScreenCursor::LineEnd() {
  wrap_pending_ = false;
  column_ = 1;
  if (rows_ == 0 || row_ < rows_) ++row_;
}

}  // namespace kirva::screen
