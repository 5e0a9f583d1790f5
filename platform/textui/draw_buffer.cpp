/*
 * Composes one row of cells from fills, texts and copied cells, clipped at both ends: columns left
 * of 0 are skipped, and reaching the width ends the loop.
 */
#include "platform/textui/draw_buffer.h"

namespace textui {

int TildeLength(std::string_view text) {
  int n = 0;
  for (char c : text)
    if (c != '~') ++n;
  return n;
}

void DrawBuffer::MoveChar(int x, uint8_t ch, uint8_t attr, int count) {
  for (int i = 0; i < count; ++i, ++x) {
    if (x < 0) continue;
    if (x >= Width()) break;
    if (ch != 0) cells_[x].ch = ch;
    if (attr != 0) cells_[x].attr = attr;
  }
}

// Characters skipped left of column 0 count as written too, so x plus the result is the column
// where a following text continues.
int DrawBuffer::MoveStr(int x, std::string_view text, uint8_t attr) {
  int written = 0;
  for (char c : text) {
    if (x >= Width()) break;
    if (x >= 0) cells_[x] = Cell{static_cast<uint8_t>(c), attr};
    ++x;
    ++written;
  }
  return written;
}

int DrawBuffer::MoveCStr(int x, std::string_view text, ColorPair pair) {
  bool high = false;
  int written = 0;
  for (char c : text) {
    if (c == '~') {
      // A tilde flips the attribute and takes no column; after an unpaired one the rest stays
      // highlighted.
      high = !high;
      continue;
    }
    if (x >= Width()) break;
    uint8_t attr = static_cast<uint8_t>(high ? pair >> 8 : pair & 0xFF);
    if (x >= 0) cells_[x] = Cell{static_cast<uint8_t>(c), attr};
    ++x;
    ++written;
  }
  return written;
}

void DrawBuffer::MoveBuf(int x, const Cell* src, int count) {
  for (int i = 0; i < count; ++i, ++x) {
    if (x < 0) continue;
    if (x >= Width()) break;
    cells_[x] = src[i];
  }
}

}  // namespace textui
