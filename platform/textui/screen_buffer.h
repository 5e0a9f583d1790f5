// The whole text screen as the program composed it: width x height cells, the cursor position
// and its shape. Backends present it; tests read it. Positions outside the screen are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/textui/draw_buffer.h"
#include "platform/textui/geometry.h"

namespace textui {

// Cursor shapes as start/end scan-line words; kCursorHidden hides it.
inline constexpr uint16_t kCursorUnderline = 0x0607;
inline constexpr uint16_t kCursorBlock = 0x0007;
inline constexpr uint16_t kCursorHidden = 0x2000;

class ScreenBuffer {
 public:
  ScreenBuffer(int width, int height) { Resize(width, height); }

  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  Cell At(int x, int y) const;
  void Set(int x, int y, Cell c);
  Cell* Row(int y) { return cells_.data() + static_cast<size_t>(y) * width_; }
  const Cell* Row(int y) const { return cells_.data() + static_cast<size_t>(y) * width_; }
  void Fill(Cell c);

  // The characters of row y (from x, count cells; all when count < 0) as a byte string.
  std::string Text(int y, int x = 0, int count = -1) const;

  Point cursor;                       // screen position of the cursor
  uint16_t cursor_shape = kCursorHidden;
  bool CursorVisible() const { return cursor_shape != kCursorHidden; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace textui
