// Code page 437 to Unicode and back. Texts of both programs are CP437 bytes; the terminal and
// host file names are UTF-8. `Cp437ToUnicode` keeps the control codes 0-31 and 127 as controls
// (for text streams); `Cp437GlyphToUnicode` gives the screen glyph of every byte (smileys, arrows,
// house), 0 showing as a blank. The way back accepts both forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kirva {

char32_t Cp437ToUnicode(uint8_t byte);
char32_t Cp437GlyphToUnicode(uint8_t byte);
// No value for a code point that code page 437 cannot show.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

// Whole texts. Utf8ToCp437 puts `replacement` for what CP437 lacks and for broken UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);
std::string Utf8ToCp437(std::string_view utf8, char replacement = '?');
// Strict form for names: no value if any character has no CP437 byte or the UTF-8 is broken.
std::optional<std::string> Utf8ToCp437Exact(std::string_view utf8);

// UTF-8 of one code point.
std::string EncodeUtf8(char32_t code_point);

}  // namespace kirva
