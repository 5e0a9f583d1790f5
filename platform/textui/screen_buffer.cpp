/*
 * Keeps the composed screen as one row-major vector of cells; reads and writes by coordinate are
 * clipped, so drawing may run past an edge.
 */
#include "platform/textui/screen_buffer.h"

#include <algorithm>

namespace textui {

void ScreenBuffer::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Resizing blanks every cell; nothing of the old picture is carried over.
  cells_.assign(static_cast<size_t>(width_) * height_, Cell{});
}

Cell ScreenBuffer::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Cell{};
  return Row(y)[x];
}

void ScreenBuffer::Set(int x, int y, Cell c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Row(y)[x] = c;
}

void ScreenBuffer::Fill(Cell c) { std::fill(cells_.begin(), cells_.end(), c); }

std::string ScreenBuffer::Text(int y, int x, int count) const {
  std::string s;
  if (y < 0 || y >= height_) return s;
  // The end comes from the unclipped x: x = -2 with count 5 ends at column 3 and yields columns 0
  // to 2.
  int end = count < 0 ? width_ : std::min(width_, x + count);
  for (int i = std::max(x, 0); i < end; ++i) s.push_back(static_cast<char>(Row(y)[i].ch));
  return s;
}

}  // namespace textui
