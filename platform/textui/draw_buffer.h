// Screen cells (a code page 437 character and a text attribute) and a row of cells in which a
// view composes what it draws. Writes past the row's end are dropped.
// Texts with tildes: "~F~ile" shows F in the highlight attribute and the tildes not at all.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace textui {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Two attributes in one: low byte normal, high byte highlight (for tilde texts).
using ColorPair = uint16_t;
inline constexpr ColorPair MakePair(uint8_t normal, uint8_t highlight) {
  return static_cast<ColorPair>(normal | (highlight << 8));
}

// Number of cells a tilde text occupies.
int TildeLength(std::string_view text);

class DrawBuffer {
 public:
  explicit DrawBuffer(int width) : cells_(width > 0 ? width : 0) {}

  int Width() const { return static_cast<int>(cells_.size()); }
  const Cell* Data() const { return cells_.data(); }
  Cell& operator[](int i) { return cells_[i]; }

  // Fill `count` cells from x with a character (0 keeps the character) in an attribute
  // (0 keeps the attribute).
  void MoveChar(int x, uint8_t ch, uint8_t attr, int count);
  // Write a text from x in one attribute; returns the cells written.
  int MoveStr(int x, std::string_view text, uint8_t attr);
  // Write a tilde text: the parts between tildes in the pair's high attribute.
  int MoveCStr(int x, std::string_view text, ColorPair pair);
  void PutChar(int x, uint8_t ch) { if (x >= 0 && x < Width()) cells_[x].ch = ch; }
  void PutAttr(int x, uint8_t attr) { if (x >= 0 && x < Width()) cells_[x].attr = attr; }
  void MoveBuf(int x, const Cell* src, int count);

 private:
  std::vector<Cell> cells_;
};

}  // namespace textui
