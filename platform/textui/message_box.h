// Message boxes: a centred dialog titled by its kind ("Warning", "Error", "Information",
// "Confirm") with a text (13 breaks a line, 3 at a line start centres it) and buttons in the
// order Yes, No, OK, Cancel (hot keys Y, N, K); the first button is the default; Esc answers
// Cancel. 40 x 9 unless a size is given. A key queued before the box opens acts in it (queue a
// Tab to give the second button the focus). Returns the command of the answer:
// cmYes, cmNo, cmOK or cmCancel (closing the box, by its close icon or a status key, answers
// Cancel too). The box runs on the desktop, or over the whole program in front of a modal view
// that runs there (it stays where it would be on the desktop).
#pragma once

#include <cstdint>
#include <string>

#include "platform/textui/geometry.h"

namespace textui {

inline constexpr uint16_t mfWarning = 0x0000;
inline constexpr uint16_t mfError = 0x0001;
inline constexpr uint16_t mfInformation = 0x0002;
inline constexpr uint16_t mfConfirmation = 0x0003;
inline constexpr uint16_t mfYesButton = 0x0100;
inline constexpr uint16_t mfNoButton = 0x0200;
inline constexpr uint16_t mfOKButton = 0x0400;
inline constexpr uint16_t mfCancelButton = 0x0800;
inline constexpr uint16_t mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
inline constexpr uint16_t mfOKCancel = mfOKButton | mfCancelButton;

class Dialog;

uint16_t MessageBox(const std::string& text, uint16_t options);
// Of the given width and height, centred.
uint16_t MessageBoxSized(int width, int height, const std::string& text, uint16_t options);
// In the given bounds (desktop coordinates).
uint16_t MessageBoxRect(const Rect& bounds, const std::string& text, uint16_t options);
// Runs a box whose bounds are in desktop coordinates where a message box runs, as above.
uint16_t RunBox(Dialog& box);

}  // namespace textui
