/*
 * Connects the calculator's keys and buttons to its arithmetic. A typed character or a button's
 * broadcast reaches the display, which passes it to Press; that updates state_ and asks for a
 * redraw, and Draw then shows the row the state formats.
 */
#include "tools/accessories/calculator_dialog.h"

#include <array>

#include "platform/textui/button.h"

namespace accessories {

using textui::Event;
using textui::Rect;

namespace {
constexpr int kDialogWidth = 24;
constexpr int kDialogHeight = 15;
constexpr int kButtonCount = 20;
constexpr int kButtonsPerRow = 4;

// Captions row by row: C, ←, %, ±, then the digits and operators.
constexpr std::array<char, kButtonCount> kCaptions = {
    'C', CalculatorState::kLeftArrow, '%', CalculatorState::kPlusMinus,
    '7', '8', '9', '/',
    '4', '5', '6', '*',
    '1', '2', '3', '-',
    '0', '.', '=', '+'};

// Buttons are 5 x 2 cells: number 11 is in column 3 of row 2, so it covers (17, 8) to (22, 10).
Rect ButtonBounds(int i) {
  int x = (i % kButtonsPerRow) * 5 + 2;
  int y = (i / kButtonsPerRow) * 2 + 4;
  return Rect(x, y, x + 5, y + 2);
}
}  // namespace

CalculatorDisplay::CalculatorDisplay(const Rect& bounds) : View(bounds) {
  options_ |= textui::ofSelectable;
}

void CalculatorDisplay::Draw() {
  uint8_t color = GetColor(1);
  textui::DrawBuffer line(size_.x);
  // The row is as wide as the view, so old digits are overwritten. At width 18, "19" takes columns
  // 15 and 16, with the sign before it.
  line.MoveStr(0, state_.DisplayRow(size_.x), color);
  WriteLine(0, 0, size_.x, 1, line);
}

void CalculatorDisplay::Press(char key) {
  state_.PressKey(key);
  DrawView();
}

void CalculatorDisplay::HandleEvent(Event& event) {
  View::HandleEvent(event);
  if (event.what == textui::evKeyDown) {
    // The low byte of the key code is the character. Such keys are used up even if the state
    // ignores them.
    char key = static_cast<char>(event.key.code & 0xFF);
    if (key == 0) return;  // extended keys are not the calculator's
    Press(key);
    ClearEvent(event);
  } else if (event.what == textui::evBroadcast && event.message.command == cmCalcButton &&
             event.message.info != nullptr) {
    // Every sender of cmCalcButton must pass a Button as info, as the cast is unchecked.
    const auto* button = static_cast<const textui::Button*>(event.message.info);
    if (!button->Title().empty()) Press(button->Title().front());
    ClearEvent(event);
  }
}

CalculatorDialog::CalculatorDialog() : Dialog(Rect(0, 0, kDialogWidth, kDialogHeight), "Calculator") {
  options_ |= textui::ofFirstClick;
  for (int i = 0; i < kButtonCount; ++i) {
    Insert(std::make_unique<textui::Button>(ButtonBounds(i), std::string(1, kCaptions[static_cast<size_t>(i)]),
                                            cmCalcButton, textui::bfBroadcast | textui::bfNoFocus));
  }
  auto display = std::make_unique<CalculatorDisplay>(Rect(3, 2, 21, 3));
  // Keeps a plain pointer before ownership moves to the dialog.
  display_ = display.get();
  Insert(std::move(display));
  // Must follow Insert: Select does nothing without an owner.
  display_->Select();
}

std::unique_ptr<CalculatorDialog> NewCalculatorDialog() { return std::make_unique<CalculatorDialog>(); }

}  // namespace accessories
