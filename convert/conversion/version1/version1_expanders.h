// The expanders of the version-1 records stored packed (member, group, older contribution,
// deposit): each fills the 800-byte version-1 work buffer with the record in its expanded
// layout (version1_layouts.h), zero-filling the buffer first. Stored bytes are never read beyond
// their length and fields never written beyond the buffer: a short or damaged record expands to
// what it holds, the rest stays zero. Records already in the expanded layout are copied.
#pragma once

#include <cstdint>
#include <span>

namespace kirva::conversion {

// `buffer` is the work buffer (800 bytes; a shorter one gets what fits).
void ExpandMember(std::span<const std::uint8_t> stored, std::span<std::uint8_t> buffer);
void ExpandGroup(std::span<const std::uint8_t> stored, std::span<std::uint8_t> buffer);
// Current layout (length 138 + 13 n, n the byte at 41): copied. Any other length: the older
// layout, its three payment entries and fund lines moved to their current places.
void ExpandContribution(std::span<const std::uint8_t> stored, std::span<std::uint8_t> buffer);
void ExpandDeposit(std::span<const std::uint8_t> stored, std::span<std::uint8_t> buffer);

// Whether a stored contribution is of the current layout (stored length 138 + 13 n).
bool IsCurrentContribution(std::span<const std::uint8_t> stored);

}  // namespace kirva::conversion
