// "Text N" fields: a length byte, then up to N characters of code page 437, N + 1 bytes in all.
// Reading never trusts the length byte beyond N or beyond the buffer; writing cuts the text to N
// characters and leaves the bytes after it as they were (callers zero-fill records first).
// N is at most 255. Out-of-bounds fields read as no value and are not written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/byte_fields.h"

namespace kirva {

inline constexpr size_t kMaxTextLength = 255;

// The text of the field of `capacity` characters at `offset` (capacity + 1 bytes); a length byte
// above capacity is cut to capacity. No value when the field does not fit the buffer.
std::optional<std::string> ReadLengthText(ConstBytes bytes, size_t offset, size_t capacity);
// Writes the length byte and the first `capacity` characters. False (nothing written) when the
// field does not fit or capacity is above 255.
bool WriteLengthText(Bytes bytes, size_t offset, size_t capacity, std::string_view text);

// The text cut to its first n characters (and to 255).
std::string CutText(std::string_view text, size_t n);

}  // namespace kirva
