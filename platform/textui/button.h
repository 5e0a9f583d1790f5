// A push button: a tilde title on a face with a shadow, giving a command (queued) or a
// broadcast to its owner (sent at once, info: the button) when pressed by click, Space (while
// focused), its hot letter (Alt+letter, or the plain letter when nothing before took it) or
// Enter (default button). A button that cannot take the focus still acts on clicks and keys.
// A disabled command shows the button disabled. Palette: dialog entries 10..15.
#pragma once

#include <string>

#include "platform/textui/view.h"

namespace textui {

inline constexpr uint8_t bfNormal = 0x00;
inline constexpr uint8_t bfDefault = 0x01;
inline constexpr uint8_t bfLeftJust = 0x02;
inline constexpr uint8_t bfBroadcast = 0x04;
inline constexpr uint8_t bfNoFocus = 0x08;   // never takes the focus

class Button : public View {
 public:
  Button(const Rect& bounds, std::string title, uint16_t command, uint8_t flags = bfNormal);

  void Draw() override;
  void HandleEvent(Event& e) override;
  void SetState(uint16_t state, bool enable) override;
  Palette GetPalette() const override { return "\x0A\x0B\x0C\x0D\x0E\x0F"; }
  virtual void Press();

  const std::string& Title() const { return title_; }
  uint16_t Command() const { return command_; }
  bool IsDefault() const { return am_default_; }
  void MakeDefault(bool enable);

 private:
  bool Matches(const Event& e) const;
  void DrawFace(bool down);

  std::string title_;
  uint16_t command_;
  uint8_t flags_;
  bool am_default_;
  bool down_ = false;
};

}  // namespace textui
