// PlgSplit.Rec, the overflow file of pledges: version-2 pledges hold six fund entries, version-1
// pledges up to eleven. For every version-1 pledge of more than six entries one 110-byte record
// is appended, in the order the pledges are converted:
//   0   4       ID of the pledge as stored (the first pledge)
//   4   1       number of overflow entries: the version-1 count minus 6 (1 to 5)
//   5   5 x 21  version-1 fund entries 7, 8, ... in the 21-byte pledge fund entry layout;
//               entries beyond the count are zero
// The file ends at the first record whose pledge ID is 0 (or at its end).
#pragma once

#include <array>
#include <cstdint>

#include "convert/storage/data_set/record_fields.h"

namespace kirva::conversion::pledge_overflow {

inline constexpr int kRecordSize = 110;
inline constexpr storage::LongField kPledgeId{0};
inline constexpr storage::ByteField kCount{4};
inline constexpr int kEntriesOffset = 5;
inline constexpr int kMaxEntries = 5;

using Record = std::array<std::uint8_t, kRecordSize>;

// A field of the 21-byte fund entry layout (storage::pledge_fund) at entry `index` (from 0).
template <typename Field>
constexpr Field EntryField(Field entry_field, int index) {
  entry_field.offset += kEntriesOffset + index * 21;
  return entry_field;
}

}  // namespace kirva::conversion::pledge_overflow
