/*
 * Converts between characters and BIOS key codes by joining a scan code in the high byte with a
 * character in the low byte. Letters share kLetterScan in all directions, and letter case matters
 * only in CharCode.
 */
#include "platform/textui/keys.h"

namespace textui {

namespace {

// Scan codes of the printable ASCII characters 32..126 on the US keyboard.
constexpr uint8_t kPunctScan[] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ' '..'/'
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // '0'..'?'
    0x03,                                                                                              // '@'
};

}  // namespace

// The digits run on from 0x78, so '3' gives 0x7A00; '0' comes after '9' at 0x8100.
KeyCode AltCode(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(kLetterScan[c - 'A'] << 8);
  if (c >= '1' && c <= '9') return static_cast<KeyCode>((0x78 + (c - '1')) << 8);
  if (c == '0') return 0x8100;
  return 0;
}

// A nonzero low byte means a typed character, not an Alt code. Letters come back in upper case, so
// 'q' returns as 'Q'.
char AltChar(KeyCode k) {
  if (KeyChar(k) != 0) return 0;
  uint8_t scan = KeyScan(k);
  for (int i = 0; i < 26; ++i)
    if (kLetterScan[i] == scan) return static_cast<char>('A' + i);
  if (scan >= 0x78 && scan <= 0x80) return static_cast<char>('1' + (scan - 0x78));
  if (scan == 0x81) return '0';
  return 0;
}

KeyCode CtrlCode(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return static_cast<KeyCode>((kLetterScan[letter - 'A'] << 8) | (letter - 'A' + 1));
}

// kPunctScan ends at '@', index 32. Characters with no scan code here keep 0 in the high byte:
// 0x82 gives 0x0082.
KeyCode CharCode(uint8_t c) {
  uint8_t scan = 0;
  if (c >= 'a' && c <= 'z') scan = kLetterScan[c - 'a'];
  else if (c >= 'A' && c <= 'Z') scan = kLetterScan[c - 'A'];
  else if (c >= 32 && c <= 64) scan = kPunctScan[c - 32];
  else if (c == '[' || c == '{') scan = 0x1A;
  else if (c == ']' || c == '}') scan = 0x1B;
  else if (c == '\\' || c == '|') scan = 0x2B;
  else if (c == '^') scan = 0x07;
  else if (c == '_') scan = 0x0C;
  else if (c == '`' || c == '~') scan = 0x29;
  return static_cast<KeyCode>((scan << 8) | c);
}

}  // namespace textui
