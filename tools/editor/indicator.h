// The line:column indicator of an editor window: 14 cells on the window's bottom frame line,
// filled with the frame's line (double, single while the window is dragged). The first three
// cells show I (auto-indent), M (modified) and W (word wrap); then " line:column " (1-based)
// with the colon on the ninth cell. It redraws only when something it shows changes.
#pragma once

#include <cstdint>

#include "platform/textui/view.h"

namespace editor {

struct IndicatorState {
  int line = 0;      // 0-based
  int column = 0;    // 0-based
  bool auto_indent = false;
  bool modified = false;
  bool word_wrap = false;
  friend bool operator==(const IndicatorState&, const IndicatorState&) = default;
};

class Indicator : public textui::View {
 public:
  // Put it on the window's bottom frame row, e.g. Rect(2, h - 1, 16, h); it grows with the window.
  explicit Indicator(const textui::Rect& bounds);
  void Draw() override;
  void SetState(uint16_t state, bool enable) override;
  textui::Palette GetPalette() const override { return "\x02\x03"; }
  void SetValue(const IndicatorState& value);
  const IndicatorState& Value() const { return value_; }

 private:
  IndicatorState value_;
  bool dragging_ = false;
};

}  // namespace editor
