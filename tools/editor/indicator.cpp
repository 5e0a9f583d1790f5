/*
 * Draws the indicator in layers: a full row of frame line first, then the marks and the numbers
 * over it. SetValue and SetState store what changed and ask for a redraw.
 */
#include "tools/editor/indicator.h"

#include <cstdio>
#include <cstring>

namespace editor {

using namespace textui;

namespace {
constexpr uint8_t kDoubleLine = 205;
constexpr uint8_t kSingleLine = 196;
constexpr int kColonColumn = 8;
}  // namespace

Indicator::Indicator(const Rect& bounds) : View(bounds) { grow_mode_ = gfGrowLoY | gfGrowHiY; }

void Indicator::Draw() {
  uint8_t color = GetColor(dragging_ ? 2 : 1);
  uint8_t line = dragging_ ? kSingleLine : kDoubleLine;
  DrawBuffer b(size_.x);
  b.MoveChar(0, line, color, size_.x);
  if (value_.auto_indent) b.PutChar(0, 'I');
  if (value_.modified) b.PutChar(1, 'M');
  if (value_.word_wrap) b.PutChar(2, 'W');
  char text[32];
  std::snprintf(text, sizeof text, " %d:%d ", value_.line + 1, value_.column + 1);
  int colon = static_cast<int>(std::strchr(text, ':') - text);
  // Starting further left for longer line numbers keeps the colon in place: " 12:123 " has its
  // colon at index 3, so it starts at cell 5.
  b.MoveStr(kColonColumn - colon, text, color);
  WriteBuf(0, 0, size_.x, b);
}

void Indicator::SetState(uint16_t state, bool enable) {
  View::SetState(state, enable);
  if (state == sfDragging) {
    dragging_ = enable;
    DrawView();
  }
}

void Indicator::SetValue(const IndicatorState& value) {
  if (value == value_) return;
  value_ = value;
  DrawView();
}

}  // namespace editor
