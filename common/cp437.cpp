/*
 * Translates between code page 437 bytes, Unicode code points and UTF-8. Bytes go to Unicode by
 * direct table lookup; the way back uses a binary search in a reverse table that is computed from
 * the same forward tables, so the two directions cannot drift apart. The UTF-8 converters decode
 * one code point at a time and pass it through that search, where a broken sequence ends up like a
 * character the code page does not have.
 */
#include "common/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kirva {

namespace {

constexpr char32_t kGlyphsLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
};
constexpr char32_t kHouse = 0x2302;  // 127

constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

// (code point, byte) for every non-ASCII code point CP437 shows, sorted for binary search.
using ReverseTable = std::array<std::pair<char32_t, uint8_t>, 128 + 31 + 1>;

// The 31 low glyphs, the house and the 128 high characters fill the 160 entries exactly. Byte 0 is
// left out because its glyph is the space, which already belongs to byte 32.
constexpr ReverseTable BuildReverse() {
  ReverseTable table{};
  size_t n = 0;
  for (int b = 1; b < 32; ++b) table[n++] = {kGlyphsLow[b], uint8_t(b)};
  table[n++] = {kHouse, 127};
  for (int b = 0; b < 128; ++b) table[n++] = {kHigh[b], uint8_t(128 + b)};
  // Pairs sort by code point first, which is the order the binary search in UnicodeToCp437 relies
  // on.
  std::sort(table.begin(), table.end());
  return table;
}

constexpr ReverseTable kReverse = BuildReverse();

// Decodes one UTF-8 sequence at `i`; 0xFFFFFFFF for a broken one (i still advances).
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  // The lead byte is consumed whatever follows, so loops that let this function move i always end.
  // The caller must make sure that i is inside the text.
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  // The lead byte gives the number of following bytes and the top bits of the code point. For C3
  // A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives 0xE9, which is byte 130 in the code page.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    // A continuation byte without a lead, or a lead of F8 and above.
    return 0xFFFFFFFF;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so it is decoded on its own next: E2 41
    // gives one broken mark and then the letter A.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFFFFFF;
    cp = cp << 6 | (byte(i++) & 0x3F);
  }
  return cp;
}

}  // namespace

// Bytes below 32 stay control codes here, so byte 10 remains a line feed. Cp437GlyphToUnicode
// gives the picture the screen shows for it instead, 0x25D9.
char32_t Cp437ToUnicode(uint8_t byte) { return byte < 128 ? char32_t(byte) : kHigh[byte - 128]; }

char32_t Cp437GlyphToUnicode(uint8_t byte) {
  if (byte < 32) return kGlyphsLow[byte];
  if (byte == 127) return kHouse;
  return Cp437ToUnicode(byte);
}

std::optional<uint8_t> UnicodeToCp437(char32_t code_point) {
  // ASCII maps to itself, control codes included. The low glyphs are found in the table, so both
  // 0x0001 and 0x263A give byte 1.
  if (code_point < 128) return uint8_t(code_point);
  // Byte 0 makes the probe the smallest pair with this code point, so the search stops on the
  // matching entry if there is one.
  const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), std::pair<char32_t, uint8_t>{code_point, 0});
  if (it == kReverse.end() || it->first != code_point) return std::nullopt;
  return it->second;
}

// Picks the shortest form for the value: 0x2588 falls in the three-byte range and becomes E2 96
// 88.
std::string EncodeUtf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  // This is only a lower bound, since each byte from 128 up grows to two or three bytes.
  out.reserve(cp437.size());
  for (const char c : cp437) out += EncodeUtf8(Cp437ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp437(std::string_view utf8, char replacement) {
  std::string out;
  // The loop header has no step because DecodeUtf8 moves i. A character outside the code page
  // therefore costs one replacement, however many bytes it took.
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = UnicodeToCp437(DecodeUtf8(utf8, i));
    out += byte ? char(*byte) : replacement;
  }
  return out;
}

// One character that is broken or missing from the code page discards the whole result. An empty
// input is a success and gives an empty string, not an absent value.
std::optional<std::string> Utf8ToCp437Exact(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = UnicodeToCp437(DecodeUtf8(utf8, i));
    if (!byte) return std::nullopt;
    out += char(*byte);
  }
  return out;
}

}  // namespace kirva
