// The cursor of a text screen as the kit counts it: column and row from 1 at the top left, text
// advancing the column and wrapping behind the last column, a line end going to column 1 of the
// next row, and the bottom row scrolling (the cursor stays on it) when the screen has a height.
// A terminal wraps late: behind the last column the cursor waits there until the next character.
#pragma once

#include <cstddef>

namespace kirva::screen {

inline constexpr int kScreenColumns = 80;

class ScreenCursor {
 public:
  // `rows` 0: no bottom, rows go on without scrolling. `late_wrap`: as a terminal wraps.
  explicit ScreenCursor(int columns = kScreenColumns, int rows = 0, bool late_wrap = false);

  int column() const { return column_; }
  int row() const { return row_; }
  int columns() const { return columns_; }
  // Kept inside the screen.
  void MoveTo(int column, int row);
  void Home() { MoveTo(1, 1); }
  // One character written at the cursor.
  void Advance();
  void LineEnd();

 private:
  int columns_;
  int rows_;
  bool late_wrap_;
  bool wrap_pending_ = false;
  int column_ = 1;
  int row_ = 1;
};

}  // namespace kirva::screen
