// The desktop: the area between menu bar and status line that holds the windows, in front of
// a background view (by default the pattern character 0xB0 in application colour 1; replaceable,
// for example by a view that shows a saved screen). cmNext and cmPrev cycle the windows.
#pragma once

#include <memory>

#include "platform/textui/group.h"

namespace textui {

class Background : public View {
 public:
  Background(const Rect& bounds, uint8_t pattern);
  void Draw() override;
  Palette GetPalette() const override { return "\x01"; }
  uint8_t pattern_;
};

class Desktop : public Group {
 public:
  explicit Desktop(const Rect& bounds, uint8_t pattern = 0xB0);
  void HandleEvent(Event& e) override;
  // Puts a new background behind every window; the old one is destroyed.
  void SetBackground(std::unique_ptr<View> background);
  View* GetBackground() const { return background_; }

 private:
  View* background_ = nullptr;
};

}  // namespace textui
