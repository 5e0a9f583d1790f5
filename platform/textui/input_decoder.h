// Turns the bytes a terminal sends into key events with BIOS codes and mouse events: plain
// characters (UTF-8 mapped to code page 437), control keys, the xterm escape sequences for
// cursor and function keys with Shift/Ctrl/Alt, Alt as an ESC prefix, the extended forms
// CSI 27;mod;code~ (modifyOtherKeys) and CSI code;mod u, and SGR mouse reports (press, release,
// motion; double clicks found by time and place). Unknown sequences are dropped whole.
// A lone ESC becomes the Esc key once no more bytes follow within the escape delay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/textui/event.h"

namespace textui {

class InputDecoder {
 public:
  static constexpr uint64_t kEscapeDelayMs = 40;
  static constexpr uint64_t kDoubleClickMs = 400;

  // Decodes what it can of the bytes fed so far; complete events are appended to `out`.
  void Feed(std::string_view bytes, uint64_t now_ms, std::vector<Event>& out);
  // True while an ESC or an unfinished sequence waits for more bytes.
  bool Waiting() const { return !buffer_.empty(); }
  // Called when no byte came for a while: a lone ESC becomes Esc (Alt-less), a broken sequence
  // is dropped.
  void Timeout(uint64_t now_ms, std::vector<Event>& out);
  uint64_t WaitingSince() const { return since_ms_; }
  // Shift state of the last key (kbShift, kbCtrlShift, kbAltShift).
  uint8_t ShiftState() const { return shift_; }
  // Buttons held according to the last mouse report, and where.
  uint8_t ButtonsHeld() const { return held_; }
  Point MousePos() const { return mouse_pos_; }

 private:
  // Parses one token at the start of the buffer: >0 bytes used, 0 when incomplete.
  size_t ParseOne(uint64_t now_ms, std::vector<Event>& out);
  size_t ParseEscape(uint64_t now_ms, std::vector<Event>& out);
  void Key(KeyCode code, uint8_t shift, std::vector<Event>& out);
  void ModifiedChar(uint32_t code_point, int mod, std::vector<Event>& out);
  void Mouse(int b, int x, int y, bool release, uint64_t now_ms, std::vector<Event>& out);

  std::string buffer_;
  uint64_t since_ms_ = 0;
  uint8_t shift_ = 0;
  uint8_t held_ = 0;
  Point mouse_pos_;
  Point last_press_pos_{-1, -1};
  uint8_t last_press_button_ = 0;
  uint64_t last_press_ms_ = 0;
  bool last_was_double_ = false;
};

}  // namespace textui
