/*
 * Reads and writes length-prefixed text fields, checking that the whole field fits before touching
 * a byte.
 */
#include "common/length_text.h"

#include <algorithm>

namespace kirva {

std::optional<std::string> ReadLengthText(ConstBytes bytes, size_t offset, size_t capacity) {
  // The cut comes before the + 1, which would wrap to 0 for the largest size_t.
  capacity = std::min(capacity, kMaxTextLength);
  if (!FieldFits(bytes.size(), offset, capacity + 1)) return std::nullopt;
  // A length byte of 200 in a field of 30 reads 30 characters.
  const size_t length = std::min<size_t>(bytes[offset], capacity);
  return ReadRaw(bytes, offset + 1, length);
}

bool WriteLengthText(Bytes bytes, size_t offset, size_t capacity, std::string_view text) {
  if (capacity > kMaxTextLength || !FieldFits(bytes.size(), offset, capacity + 1)) return false;
  const std::string_view kept = text.substr(0, std::min(text.size(), capacity));
  bytes[offset] = uint8_t(kept.size());
  return WriteRaw(bytes, offset + 1, kept);
}

std::string CutText(std::string_view text, size_t n) {
  return std::string(text.substr(0, std::min({text.size(), n, kMaxTextLength})));
}

}  // namespace kirva
