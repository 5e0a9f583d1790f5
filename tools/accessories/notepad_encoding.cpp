#include "tools/accessories/notepad_encoding.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "common/cp437.h"

namespace accessories {
namespace {

// The code page 437 byte (128-255) of the UTF-8 sequence at `i`, which then moves past it; none
// when the sequence is broken, not the shortest form of its character, or a character code
// page 437 shows only as a control glyph or not at all.
std::optional<char> Cp437OfSequence(std::string_view bytes, std::size_t& i) {
  const auto lead = static_cast<std::uint8_t>(bytes[i]);
  // Every character of code page 437 beyond ASCII lies below U+2600: two or three bytes.
  const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
  if (length == 0 || i + length > bytes.size()) return std::nullopt;
  char32_t code_point = lead & (length == 2 ? 0x1F : 0x0F);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code_point = code_point << 6 | (next & 0x3F);
  }
  const std::optional<std::uint8_t> byte = kirva::UnicodeToCp437(code_point);
  if (!byte || *byte < 0x80 || kirva::EncodeUtf8(code_point) != bytes.substr(i, length)) return std::nullopt;
  i += length;
  return static_cast<char>(*byte);
}

}  // namespace

DecodedText DecodeFileText(std::string bytes) {
  std::string text;
  bool beyond_ascii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      text.push_back(bytes[i++]);
      continue;
    }
    const std::optional<char> byte = Cp437OfSequence(bytes, i);
    if (!byte) return {std::move(bytes), FileEncoding::kBytes};
    text.push_back(*byte);
    beyond_ascii = true;
  }
  if (!beyond_ascii) return {std::move(bytes), FileEncoding::kBytes};
  return {std::move(text), FileEncoding::kUtf8};
}

std::string EncodeFileText(std::string text, FileEncoding encoding) {
  return encoding == FileEncoding::kBytes ? std::move(text) : kirva::Cp437ToUtf8(text);
}

}  // namespace accessories
