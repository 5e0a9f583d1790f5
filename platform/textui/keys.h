// Key codes as the keyboard BIOS gives them: scan code in the high byte, character in the low
// byte (F4 = 0x3E00, Alt+Q = 0x1000, Enter = 0x1C0D), and the shift-state bits.
// Every backend delivers keys in this form, so key tables of the whole program use these names.
#pragma once

#include <cstdint>

namespace textui {

using KeyCode = uint16_t;

inline constexpr uint8_t KeyChar(KeyCode k) { return static_cast<uint8_t>(k & 0xFF); }
inline constexpr uint8_t KeyScan(KeyCode k) { return static_cast<uint8_t>(k >> 8); }

// Shift state bits, as the BIOS keeps them.
inline constexpr uint8_t kbRightShift = 0x01;
inline constexpr uint8_t kbLeftShift = 0x02;
inline constexpr uint8_t kbShift = 0x03;
inline constexpr uint8_t kbCtrlShift = 0x04;
inline constexpr uint8_t kbAltShift = 0x08;
inline constexpr uint8_t kbScrollState = 0x10;
inline constexpr uint8_t kbNumState = 0x20;
inline constexpr uint8_t kbCapsState = 0x40;
inline constexpr uint8_t kbInsState = 0x80;

inline constexpr KeyCode kbNoKey = 0x0000;
inline constexpr KeyCode kbEsc = 0x011B;
inline constexpr KeyCode kbBack = 0x0E08;
inline constexpr KeyCode kbTab = 0x0F09;
inline constexpr KeyCode kbShiftTab = 0x0F00;
inline constexpr KeyCode kbEnter = 0x1C0D;
inline constexpr KeyCode kbCtrlEnter = 0x1C0A;
inline constexpr KeyCode kbSpace = 0x3920;
inline constexpr KeyCode kbCtrlBack = 0x0E7F;
inline constexpr KeyCode kbAltBack = 0x0E00;  // Alt+Backspace: the BIOS drops the character

inline constexpr KeyCode kbF1 = 0x3B00, kbF2 = 0x3C00, kbF3 = 0x3D00, kbF4 = 0x3E00, kbF5 = 0x3F00;
inline constexpr KeyCode kbF6 = 0x4000, kbF7 = 0x4100, kbF8 = 0x4200, kbF9 = 0x4300, kbF10 = 0x4400;
inline constexpr KeyCode kbShiftF1 = 0x5400, kbShiftF2 = 0x5500, kbShiftF3 = 0x5600, kbShiftF4 = 0x5700;
inline constexpr KeyCode kbShiftF5 = 0x5800, kbShiftF6 = 0x5900, kbShiftF7 = 0x5A00, kbShiftF8 = 0x5B00;
inline constexpr KeyCode kbShiftF9 = 0x5C00, kbShiftF10 = 0x5D00;
inline constexpr KeyCode kbCtrlF1 = 0x5E00, kbCtrlF2 = 0x5F00, kbCtrlF3 = 0x6000, kbCtrlF4 = 0x6100;
inline constexpr KeyCode kbCtrlF5 = 0x6200, kbCtrlF6 = 0x6300, kbCtrlF7 = 0x6400, kbCtrlF8 = 0x6500;
inline constexpr KeyCode kbCtrlF9 = 0x6600, kbCtrlF10 = 0x6700;
inline constexpr KeyCode kbAltF1 = 0x6800, kbAltF2 = 0x6900, kbAltF3 = 0x6A00, kbAltF4 = 0x6B00;
inline constexpr KeyCode kbAltF5 = 0x6C00, kbAltF6 = 0x6D00, kbAltF7 = 0x6E00, kbAltF8 = 0x6F00;
inline constexpr KeyCode kbAltF9 = 0x7000, kbAltF10 = 0x7100;
inline constexpr KeyCode kbF11 = 0x8500, kbF12 = 0x8600;

inline constexpr KeyCode kbHome = 0x4700, kbUp = 0x4800, kbPgUp = 0x4900, kbLeft = 0x4B00;
inline constexpr KeyCode kbRight = 0x4D00, kbEnd = 0x4F00, kbDown = 0x5000, kbPgDn = 0x5100;
inline constexpr KeyCode kbIns = 0x5200, kbDel = 0x5300;
inline constexpr KeyCode kbCtrlLeft = 0x7300, kbCtrlRight = 0x7400, kbCtrlEnd = 0x7500;
inline constexpr KeyCode kbCtrlPgDn = 0x7600, kbCtrlHome = 0x7700, kbCtrlPgUp = 0x8400;
inline constexpr KeyCode kbCtrlUp = 0x8D00, kbCtrlDown = 0x9100;
inline constexpr KeyCode kbCtrlIns = 0x0400, kbShiftIns = 0x0500, kbCtrlDel = 0x0600, kbShiftDel = 0x0700;
inline constexpr KeyCode kbAltHome = 0x9700, kbAltUp = 0x9800, kbAltPgUp = 0x9900, kbAltLeft = 0x9B00;
inline constexpr KeyCode kbAltRight = 0x9D00, kbAltEnd = 0x9F00, kbAltDown = 0xA000, kbAltPgDn = 0xA100;
inline constexpr KeyCode kbAltIns = 0xA200, kbAltDel = 0xA300;

// Alt+letter and Ctrl+letter codes.
inline constexpr KeyCode kbAltA = 0x1E00, kbAltB = 0x3000, kbAltC = 0x2E00, kbAltD = 0x2000, kbAltE = 0x1200, kbAltF = 0x2100;
inline constexpr KeyCode kbAltG = 0x2200, kbAltH = 0x2300, kbAltI = 0x1700, kbAltJ = 0x2400, kbAltK = 0x2500, kbAltL = 0x2600;
inline constexpr KeyCode kbAltM = 0x3200, kbAltN = 0x3100, kbAltO = 0x1800, kbAltP = 0x1900, kbAltQ = 0x1000, kbAltR = 0x1300;
inline constexpr KeyCode kbAltS = 0x1F00, kbAltT = 0x1400, kbAltU = 0x1600, kbAltV = 0x2F00, kbAltW = 0x1100, kbAltX = 0x2D00;
inline constexpr KeyCode kbAltY = 0x1500, kbAltZ = 0x2C00;
inline constexpr KeyCode kbCtrlA = 0x1E01, kbCtrlB = 0x3002, kbCtrlC = 0x2E03, kbCtrlD = 0x2004, kbCtrlE = 0x1205, kbCtrlF = 0x2106;
inline constexpr KeyCode kbCtrlG = 0x2207, kbCtrlH = 0x2308, kbCtrlI = 0x1709, kbCtrlJ = 0x240A, kbCtrlK = 0x250B, kbCtrlL = 0x260C;
inline constexpr KeyCode kbCtrlM = 0x320D, kbCtrlN = 0x310E, kbCtrlO = 0x180F, kbCtrlP = 0x1910, kbCtrlQ = 0x1011, kbCtrlR = 0x1312;
inline constexpr KeyCode kbCtrlS = 0x1F13, kbCtrlT = 0x1414, kbCtrlU = 0x1615, kbCtrlV = 0x2F16, kbCtrlW = 0x1117, kbCtrlX = 0x2D18;
inline constexpr KeyCode kbCtrlY = 0x1519, kbCtrlZ = 0x2C1A;
inline constexpr KeyCode kbAlt1 = 0x7800, kbAlt2 = 0x7900, kbAlt3 = 0x7A00, kbAlt4 = 0x7B00, kbAlt5 = 0x7C00;
inline constexpr KeyCode kbAlt6 = 0x7D00, kbAlt7 = 0x7E00, kbAlt8 = 0x7F00, kbAlt9 = 0x8000, kbAlt0 = 0x8100;

// Scan codes of the letter keys A..Z; a letter's Alt code is its scan code alone and its Ctrl
// code is the scan code with the control character (Ctrl+M = 0x320D).
inline constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Scan codes of the digit row keys 1..9, 0.
inline constexpr uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

// Alt+letter / Alt+digit code for a character (0 when it has none), and the character an Alt
// code stands for (0 when it is no Alt+letter or Alt+digit code).
KeyCode AltCode(char c);
char AltChar(KeyCode k);
// Ctrl+letter code (scan code and control character).
KeyCode CtrlCode(char letter);
// The plain key code of a printable ASCII character (its scan code and the character).
KeyCode CharCode(uint8_t c);

}  // namespace textui
