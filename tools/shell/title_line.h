// The full-mode title line: "Kirvandelstrome Tools & Help" centred across row 0, drawn in
// application palette entry 136.
#pragma once

#include "platform/textui/view.h"

namespace kirva::shell {

inline constexpr const char* kTitleText = "Kirvandelstrome Tools & Help";

class TitleLine : public textui::View {
 public:
  explicit TitleLine(const textui::Rect& bounds);
  void Draw() override;
  textui::Palette GetPalette() const override;
};

}  // namespace kirva::shell
