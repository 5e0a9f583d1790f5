// A dialog: a window of controls, not numbered, moved but not resized. Esc sends cmCancel,
// Enter presses the default button; cmOK, cmCancel, cmYes and cmNo end a modal run with that
// command (after Valid). Colours: a 32-entry palette (see DialogColor in app_palette.h) mapped to
// the gray (32..63), blue (64..95) or cyan (96..127) dialog group of the application palette.
//
// Usage: auto d = std::make_unique<Dialog>(Rect(0,0,40,9), "Title");  d->options_ |= ofCentered;
//        d->Insert(std::make_unique<Button>(Rect(15,6,25,8), "O~K~", cmOK, bfDefault));
//        uint16_t c = Program::Instance()->GetDesktop()->ExecView(*d);
#pragma once

#include "platform/textui/window.h"

namespace textui {

enum class DialogColors { kGray, kBlue, kCyan };

class Dialog : public Window {
 public:
  Dialog(const Rect& bounds, std::string title);
  void HandleEvent(Event& e) override;
  bool Valid(uint16_t command) override;
  Palette GetPalette() const override;

  DialogColors dialog_colors_ = DialogColors::kGray;
};

}  // namespace textui
