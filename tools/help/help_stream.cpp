/*
 * Copies a requested range out of an in-memory byte vector, or refuses it without copying
 * anything.
 */
#include "tools/help/help_stream.h"

#include <algorithm>

namespace kirva::help {

bool MemoryHelpStream::ReadAt(std::int64_t position, std::span<std::uint8_t> out) {
  const auto size = static_cast<std::int64_t>(bytes_.size());
  const auto count = static_cast<std::int64_t>(out.size());
  // Comparing against size - position avoids the overflow position + count could hit.
  if (position < 0 || position > size || count > size - position) return false;
  std::copy_n(bytes_.begin() + position, out.size(), out.begin());
  return true;
}

}  // namespace kirva::help
