// The calculator tool: a 24 x 15 dialog with a one-line display and twenty buttons. The buttons
// never take the focus; pressing one announces it to the display (a broadcast), which acts on
// the button's caption exactly as on the key of that character. The first click on the dialog
// also acts. Each calculator keeps its own state.
#pragma once

#include <memory>

#include "platform/textui/dialog.h"
#include "tools/accessories/calculator_state.h"

namespace accessories {

// The broadcast a calculator button sends; its info is the button.
inline constexpr uint16_t cmCalcButton = 100;

class CalculatorDisplay : public textui::View {
 public:
  explicit CalculatorDisplay(const textui::Rect& bounds);
  void Draw() override;
  void HandleEvent(textui::Event& event) override;
  textui::Palette GetPalette() const override { return "\x13"; }
  const CalculatorState& state() const { return state_; }

 private:
  void Press(char key);
  CalculatorState state_;
};

class CalculatorDialog : public textui::Dialog {
 public:
  CalculatorDialog();
  CalculatorDisplay* display() const { return display_; }

 private:
  CalculatorDisplay* display_;
};

// A calculator at the top left of its future owner; the frame centres it.
std::unique_ptr<CalculatorDialog> NewCalculatorDialog();

}  // namespace accessories
