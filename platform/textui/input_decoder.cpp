/*
 * Turns the raw byte stream of a terminal into key and mouse events. Feed appends to buffer_ and
 * lets ParseOne take one item at a time from the front; the parsers return the number of bytes
 * used, and 0 means that the item is incomplete and must stay buffered. Timeout settles what is
 * left when no more bytes come, above all a lone ESC, which looks the same as the start of a
 * longer sequence. Button and last-press state lives across calls, so that drags and double clicks
 * can be recognised.
 */
#include "platform/textui/input_decoder.h"

#include "common/cp437.h"

namespace textui {

namespace {

// These values index the three tables below, so the order here and in each table must stay the
// same.
enum Nav { kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel };

// BIOS scan codes of the navigation keys: plain (also with Shift), Ctrl, Alt.
constexpr uint8_t kNavPlain[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
constexpr uint8_t kNavCtrl[] = {0x77, 0x8D, 0x84, 0x73, 0x74, 0x75, 0x91, 0x76, 0x04, 0x06};
constexpr uint8_t kNavAlt[] = {0x97, 0x98, 0x99, 0x9B, 0x9D, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3};

// Bits of xterm's modifier value after its offset of 1 is removed. The next bit, 8, is tested
// together with kModAlt and counts as Alt.
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4;

uint8_t ShiftBits(int mod) {
  uint8_t s = 0;
  if (mod & kModShift) s |= kbLeftShift;
  if (mod & kModCtrl) s |= kbCtrlShift;
  if (mod & (kModAlt | 8)) s |= kbAltShift;
  return s;
}

// Alt wins over Ctrl, and Ctrl over Shift. The scan code goes into the high byte with a zero
// character byte, so Ctrl-Home is 0x7700. Shift changes the code of Ins and Del only; for other
// keys it shows just in the event's shift bits.
KeyCode NavKey(Nav n, int mod) {
  if (mod & (kModAlt | 8)) return static_cast<KeyCode>(kNavAlt[n] << 8);
  if (mod & kModCtrl) return static_cast<KeyCode>(kNavCtrl[n] << 8);
  if ((mod & kModShift) && n == kIns) return kbShiftIns;
  if ((mod & kModShift) && n == kDel) return kbShiftDel;
  return static_cast<KeyCode>(kNavPlain[n] << 8);
}

KeyCode FunctionKey(int f, int mod) {  // f = 1..12
  if (f < 1 || f > 12) return 0;
  if (f <= 10) {
    // F1 to F10 have consecutive codes from the base: Shift-F3 is 0x54 + 2, giving 0x5600. F11 and
    // F12 lie in a separate block, hence the second set of bases.
    int base = (mod & (kModAlt | 8)) ? 0x68 : (mod & kModCtrl) ? 0x5E : (mod & kModShift) ? 0x54 : 0x3B;
    return static_cast<KeyCode>((base + f - 1) << 8);
  }
  int base = (mod & (kModAlt | 8)) ? 0x8B : (mod & kModCtrl) ? 0x89 : (mod & kModShift) ? 0x87 : 0x85;
  return static_cast<KeyCode>((base + f - 11) << 8);
}

// xterm's modifier parameter (1 + bits) to bits; absent or broken means none.
int ModOf(const std::vector<int>& p, size_t i) {
  if (i >= p.size() || p[i] < 1) return 0;
  // A parameter of 5 gives 4, which is Ctrl; 6 gives 5, Shift with Ctrl. Bits above the lowest
  // four are dropped.
  return (p[i] - 1) & 0x0F;
}

KeyCode ControlByte(uint8_t c) {
  switch (c) {
    case 0x0D: return kbEnter;
    case 0x09: return kbTab;
    case 0x08: case 0x7F: return kbBack;
    case 0x00: return 0x0300;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: break;
  }
  // Enter, Tab and Backspace share their bytes with Ctrl-M, Ctrl-I and Ctrl-H, so the switch must
  // settle them before this. Byte 3 becomes Ctrl-C; a byte with no key gives 0.
  if (c >= 1 && c <= 26) return CtrlCode(static_cast<char>('A' + c - 1));
  return 0;
}

}  // namespace

void InputDecoder::Key(KeyCode code, uint8_t shift, std::vector<Event>& out) {
  // The shift state is stored even when the code is 0 and no event follows.
  shift_ = shift;
  if (code != 0) out.push_back(Event::Key(code, shift));
}

void InputDecoder::ModifiedChar(uint32_t cp, int mod, std::vector<Event>& out) {
  bool alt = mod & (kModAlt | 8), ctrl = mod & kModCtrl, shift = mod & kModShift;
  uint8_t bits = ShiftBits(mod);
  KeyCode k = 0;
  // Enter, Tab, Esc and Backspace come first, because their modified forms have codes of their own
  // that the general rules below wouldn't produce.
  switch (cp) {
    case 13: k = ctrl ? kbCtrlEnter : alt ? 0x1C00 : kbEnter; break;
    case 9: k = shift ? kbShiftTab : ctrl ? 0x9400 : alt ? 0xA500 : kbTab; break;
    case 27: k = alt ? 0x0100 : kbEsc; break;
    case 8: case 127: k = ctrl ? kbCtrlBack : alt ? kbAltBack : kbBack; break;
    default: break;
  }
  if (k == 0 && cp < 128) {
    char c = static_cast<char>(cp);
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    // Alt is tried before Ctrl. A combination without its own code falls through to the plain
    // character, and a lower-case letter reported with Shift is raised to upper case.
    if (alt && (letter || digit)) k = AltCode(c);
    else if (alt && c == '-') k = 0x8200;
    else if (alt && c == '=') k = 0x8300;
    else if (ctrl && letter) k = CtrlCode(c);
    else if (letter && shift && c >= 'a') k = CharCode(static_cast<uint8_t>(c - 'a' + 'A'));
    else if (cp >= 32) k = CharCode(static_cast<uint8_t>(c));
    else k = ControlByte(static_cast<uint8_t>(c));
  } else if (k == 0) {
    // Beyond ASCII only characters that exist in code page 437 make a key; others leave k at 0,
    // and Key then emits nothing.
    if (auto b = kirva::UnicodeToCp437(static_cast<char32_t>(cp)); b && *b >= 32) k = *b;
  }
  Key(k, bits, out);
}

void InputDecoder::Mouse(int b, int x, int y, bool release, uint64_t now, std::vector<Event>& out) {
  if (b & 64) return;  // the wheel is not used
  // The terminal counts from 1, the screen from 0: a report of 1;1 is cell (0,0).
  Point where{x - 1, y - 1};
  mouse_pos_ = where;
  int which = b & 3;
  uint8_t button = which == 0 ? mbLeftButton : which == 2 ? mbRightButton : 0;
  if (b & 32) {
    // A move carries the buttons held according to earlier presses and releases, not the button
    // number in the report.
    out.push_back(Event::Mouse(evMouseMove, where, held_));
    return;
  }
  if (button == 0) return;
  if (release) {
    held_ &= static_cast<uint8_t>(~button);
    out.push_back(Event::Mouse(evMouseUp, where, button));
    return;
  }
  // A press right after a double click never counts as double, so three quick presses give single,
  // double, single.
  bool dbl = !last_was_double_ && button == last_press_button_ && where == last_press_pos_ &&
             now - last_press_ms_ <= kDoubleClickMs;
  last_was_double_ = dbl;
  last_press_button_ = button;
  last_press_pos_ = where;
  last_press_ms_ = now;
  held_ |= button;
  out.push_back(Event::Mouse(evMouseDown, where, button, dbl));
}

size_t InputDecoder::ParseEscape(uint64_t now, std::vector<Event>& out) {
  const std::string& s = buffer_;
  // A lone ESC waits here for the next byte or for Timeout.
  if (s.size() < 2) return 0;
  uint8_t c1 = static_cast<uint8_t>(s[1]);
  if (c1 == '[' || c1 == 'O') {
    // CSI or SS3: ESC [ (prefix) params (intermediates) final.
    size_t i = 2;
    char prefix = 0;
    if (c1 == '[' && i < s.size() && (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '=')) prefix = s[i++];
    std::vector<int> params;
    // -1 marks a parameter that was left out, so it differs from an explicit 0: "ESC [ ; 5 A"
    // yields -1 and 5.
    int cur = -1;
    bool sub = false;
    for (; i < s.size(); ++i) {
      uint8_t c = static_cast<uint8_t>(s[i]);
      if (c >= '0' && c <= '9') {
        if (!sub) cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
        // The cap keeps a long run of digits from overflowing the int in the next multiplication.
        if (cur > 100000) cur = 100000;
      } else if (c == ';') {
        params.push_back(cur);
        cur = -1;
        sub = false;
      } else if (c == ':') {
        // Digits after a colon are skipped up to the next semicolon, so "97:65;5" is read as 97
        // and 5.
        sub = true;  // sub-parameters (alternate keys) are not needed
      } else if (c >= 0x20 && c <= 0x2F) {
        // intermediate byte
      } else if (c >= 0x40 && c <= 0x7E) {
        break;
      } else {
        return i;  // a broken sequence: drop it and read on from the odd byte
      }
      if (i > 64) return i;  // far too long for anything we know
    }
    if (i >= s.size()) return 0;
    params.push_back(cur);
    char fin = s[i];
    size_t used = i + 1;
    auto p = [&](size_t k) { return k < params.size() ? params[k] : -1; };
    if (c1 == '[' && fin == 'M' && prefix == 0 && params.size() == 1 && params[0] < 0) {
      // Legacy mouse report: three more bytes, not used.
      return s.size() >= used + 3 ? used + 3 : 0;
    }
    if (prefix == '<' && (fin == 'M' || fin == 'm')) {
      Mouse(p(0), p(1), p(2), fin == 'm', now, out);
      return used;
    }
    // Other prefixed sequences, such as replies to terminal queries, are consumed without an
    // event.
    if (prefix != 0) return used;
    // "ESC [ 1 ; 5 A" has 5 as its second parameter, so the modifier is Ctrl and the key Ctrl-Up.
    int mod = ModOf(params, 1);
    switch (fin) {
      case 'A': Key(NavKey(kUp, mod), ShiftBits(mod), out); break;
      case 'B': Key(NavKey(kDown, mod), ShiftBits(mod), out); break;
      case 'C': Key(NavKey(kRight, mod), ShiftBits(mod), out); break;
      case 'D': Key(NavKey(kLeft, mod), ShiftBits(mod), out); break;
      case 'H': Key(NavKey(kHome, mod), ShiftBits(mod), out); break;
      case 'F': Key(NavKey(kEnd, mod), ShiftBits(mod), out); break;
      case 'P': case 'Q': case 'R': case 'S':
        // In the SS3 form a single parameter is the modifier itself: "ESC O 5 P" is Ctrl-F1.
        if (c1 == 'O' && params.size() == 1 && p(0) > 1) mod = (p(0) - 1) & 0x0F;
        Key(FunctionKey(fin - 'P' + 1, mod), ShiftBits(mod), out);
        break;
      case 'Z': Key(kbShiftTab, kbLeftShift, out); break;
      case 'u':
        // 57344 is 0xE000, the start of Unicode's private use area; codes from there on make no
        // key.
        if (p(0) >= 0 && p(0) < 57344) ModifiedChar(static_cast<uint32_t>(p(0)), mod, out);
        break;
      case '~': {
        int n = p(0);
        // The numbers have gaps, so the position in the table gives the key: 15 stands at index 4
        // and means F5.
        static const int kF[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
        for (int f = 0; f < 12; ++f)
          if (n == kF[f]) Key(FunctionKey(f + 1, mod), ShiftBits(mod), out);
        switch (n) {
          case 1: case 7: Key(NavKey(kHome, mod), ShiftBits(mod), out); break;
          case 2: Key(NavKey(kIns, mod), ShiftBits(mod), out); break;
          case 3: Key(NavKey(kDel, mod), ShiftBits(mod), out); break;
          case 4: case 8: Key(NavKey(kEnd, mod), ShiftBits(mod), out); break;
          case 5: Key(NavKey(kPgUp, mod), ShiftBits(mod), out); break;
          case 6: Key(NavKey(kPgDn, mod), ShiftBits(mod), out); break;
          case 27:
            // Here the character is the third parameter: "ESC [ 27 ; 5 ; 13 ~" is Ctrl-Enter.
            if (p(2) >= 0) ModifiedChar(static_cast<uint32_t>(p(2)), ModOf(params, 1), out);
            break;
          default: break;
        }
        break;
      }
      default: break;  // unknown: ignored
    }
    return used;
  }
  if (c1 == 0x1B) {
    Key(kbEsc, 0, out);
    // Only the first ESC is used; the second stays in the buffer and may start a sequence of its
    // own.
    return 1;
  }
  // ESC and a character: the character with Alt.
  if (c1 >= 0x80) {
    // The byte after ESC is left in the buffer and decoded separately, without Alt.
    Key(kbEsc, 0, out);
    return 1;
  }
  if (c1 < 0x20 || c1 == 0x7F) {
    if (c1 == 0x0D || c1 == 0x09 || c1 == 0x7F || c1 == 0x08) {
      ModifiedChar(c1, kModAlt, out);
      return 2;
    }
    Key(kbEsc, 0, out);
    return 1;
  }
  ModifiedChar(c1, kModAlt, out);
  return 2;
}

size_t InputDecoder::ParseOne(uint64_t now, std::vector<Event>& out) {
  uint8_t c = static_cast<uint8_t>(buffer_[0]);
  if (c == 0x1B) return ParseEscape(now, out);
  if (c < 0x20 || c == 0x7F) {
    Key(ControlByte(c), 0, out);
    return 1;
  }
  if (c < 0x80) {
    Key(CharCode(c), 0, out);
    return 1;
  }
  // UTF-8.
  size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (len == 1) return 1;  // a stray continuation byte
  if (buffer_.size() < len) return 0;
  // The shift leaves just the payload bits of the lead byte. For C3 A9 that is 3, and 3 * 64 +
  // 0x29 gives 0xE9.
  uint32_t cp = c & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    uint8_t b = static_cast<uint8_t>(buffer_[i]);
    // The odd byte itself is kept, since it may begin the next character or sequence.
    if ((b & 0xC0) != 0x80) return i;  // broken: drop what was read
    cp = (cp << 6) | (b & 0x3F);
  }
  ModifiedChar(cp, 0, out);
  return len;
}

void InputDecoder::Feed(std::string_view bytes, uint64_t now, std::vector<Event>& out) {
  // since_ms_ is set when the buffer starts filling and after each item used, but not when bytes
  // join an unfinished one, so it tells how long that item has been waiting.
  if (buffer_.empty()) since_ms_ = now;
  buffer_.append(bytes);
  while (!buffer_.empty()) {
    size_t used = ParseOne(now, out);
    if (used == 0) return;  // wait for the rest
    buffer_.erase(0, used);
    since_ms_ = now;
  }
}

void InputDecoder::Timeout(uint64_t now, std::vector<Event>& out) {
  (void)now;
  if (buffer_.empty()) return;
  // ESC alone is the Esc key; ESC O or ESC [ with nothing after is Alt with that character.
  if (buffer_[0] == 0x1B && buffer_.size() == 1) Key(kbEsc, 0, out);
  else if (buffer_[0] == 0x1B && buffer_.size() == 2) ModifiedChar(static_cast<uint8_t>(buffer_[1]), kModAlt, out);
  // Longer remains, such as a cut-off sequence or part of a UTF-8 character, are dropped without
  // an event, so they can't garble the next input.
  buffer_.clear();
}

}  // namespace textui
