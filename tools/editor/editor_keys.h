// The editor's key tables: state 0 (no prefix) and the prefix states 1 (Ctrl+Q), 2 (Ctrl+K),
// 3 (Ctrl+O) and 4 (Ctrl+J). An entry with a scan code matches that key alone, one with only a
// character any key giving that character; in the prefix states a control character 1..26 is
// first read as its letter and lower case as upper case (Ctrl+Q Ctrl+F = Ctrl+Q f = Ctrl+Q F).
#pragma once

#include <cstdint>

#include "platform/textui/keys.h"

namespace editor {

// Commands 0xFF01..0xFF04 of a table set the prefix state to their low byte.
inline constexpr uint16_t kPrefixCommand = 0xFF00;

// The command of a key in a prefix state, or 0 when the state's table does not hold it.
uint16_t LookupKey(uint8_t prefix_state, textui::KeyCode key);

// With Shift held the keypad keys (scan codes 71..81) lose their character, so that they move
// the cursor also while NumLock is on.
textui::KeyCode KeypadWithShift(textui::KeyCode key, uint8_t shift_state);

}  // namespace editor
