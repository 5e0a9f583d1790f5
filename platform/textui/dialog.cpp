/*
 * Turns keys that the window and its controls leave unhandled into queued events; an answer
 * command arriving here ends a modal run, and colours map through one of three palette blocks.
 */
#include "platform/textui/dialog.h"

#include <string>

#include "platform/textui/commands.h"

namespace textui {

namespace {

// Entry n, counted from 1, maps to first + n - 1: entry 10 gives 41 when first is 32, and 73 when
// it is 64.
std::string MakePalette(int first) {
  std::string p;
  for (int i = 0; i < 32; ++i) p.push_back(static_cast<char>(first + i));
  return p;
}

}  // namespace

Dialog::Dialog(const Rect& bounds, std::string title) : Window(bounds, std::move(title), wnNoNumber) {
  flags_ = wfMove | wfClose;
  grow_mode_ = 0;
  colors_ = WindowColors::kGray;
}

Palette Dialog::GetPalette() const {
  static const std::string gray = MakePalette(32), blue = MakePalette(64), cyan = MakePalette(96);
  switch (dialog_colors_) {
    case DialogColors::kGray: return gray;
    case DialogColors::kBlue: return blue;
    case DialogColors::kCyan: return cyan;
  }
  return gray;
}

void Dialog::HandleEvent(Event& e) {
  Window::HandleEvent(e);
  if (e.what == evKeyDown) {
    if (e.key.code == kbEsc) {
      ClearEvent(e);
      PutEvent(Event::Command(cmCancel));
    } else if (e.key.code == kbEnter) {
      ClearEvent(e);
      PutEvent(Event::Broadcast(cmDefault));
    }
  } else if (e.what == evCommand) {
    switch (e.message.command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        // Outside a modal run the command stays uncleared, so an owner can still handle it.
        if (GetState(sfModal)) {
          uint16_t c = e.message.command;
          ClearEvent(e);
          EndModal(c);
        }
        break;
      default: break;
    }
  }
}

bool Dialog::Valid(uint16_t command) {
  // Cancelling skips Window::Valid, so a check that refuses there cannot hold the user in the
  // dialog.
  if (command == cmCancel) return true;
  return Window::Valid(command);
}

}  // namespace textui
