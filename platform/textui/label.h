// A label: a tilde text naming another view (its link). It is highlighted while the link has
// the focus; a click on it or its hot letter (Alt+letter) moves the focus to the link.
// Palette: dialog entries 7 (normal), 8 (selected), 9 (shortcut).
#pragma once

#include <string>

#include "platform/textui/view.h"

namespace textui {

class Label : public View {
 public:
  Label(const Rect& bounds, std::string text, View* link);
  void Draw() override;
  void HandleEvent(Event& e) override;
  Palette GetPalette() const override { return "\x07\x08\x09\x09"; }
  View* Link() const { return link_; }

 private:
  void FocusLink();
  std::string text_;
  View* link_;
  bool light_ = false;
};

}  // namespace textui
