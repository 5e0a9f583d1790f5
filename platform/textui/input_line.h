// A one-line text entry of at most max_len characters (code page 437), scrolling sideways when
// the text is wider than the view. Keys: characters insert (or overwrite after Ins), Left/Right,
// Ctrl+Left/Right by words, Home/End, Backspace, Del, Ctrl+Y clears; Shift with the movement
// keys (or dragging the mouse) selects; a double click selects all; typing replaces the
// selection; getting the focus selects the whole text.
// DisplayText() is the drawing hook: a password line overrides it to show '*'.
// Palette: dialog entries 19 (passive), 19 (active), 20 (selection), 21 (arrows).
#pragma once

#include <string>

#include "platform/textui/view.h"

namespace textui {

class InputLine : public View {
 public:
  InputLine(const Rect& bounds, int max_len);

  void Draw() override;
  void HandleEvent(Event& e) override;
  void SetState(uint16_t state, bool enable) override;
  Palette GetPalette() const override { return "\x13\x13\x14\x15"; }
  // What is shown for the text (same length); the text itself by default.
  virtual std::string DisplayText() const { return data_; }

  const std::string& Text() const { return data_; }
  void SetText(std::string text);
  void SelectAll(bool enable);
  int MaxLen() const { return max_len_; }
  int CursorPos() const { return cur_pos_; }
  int SelStart() const { return sel_start_; }
  int SelEnd() const { return sel_end_; }

 private:
  void DeleteSelection();
  void MoveCursor(int to, bool extend);
  void AdjustFirst();

  std::string data_;
  int max_len_;
  int cur_pos_ = 0;
  int first_pos_ = 0;
  int sel_start_ = 0;
  int sel_end_ = 0;
  int anchor_ = 0;
  bool overwrite_ = false;
};

}  // namespace textui
