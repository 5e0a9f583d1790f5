// Index keys of the version-2 records. Every key is built from fixed fields of the record so
// that the unsigned byte order of the keys is the numeric order of the fields: S4 stores a
// signed long with bit 31 inverted, most significant byte first; B2 a word high byte first.
// Keys are byte strings of at most 32 bytes; an empty key means "no entry in this index".
#pragma once

#include <cstdint>
#include <string>

#include "convert/storage/data_set/record_fields.h"

namespace kirva::storage {

inline constexpr std::size_t kMaxKeyLength = 32;

void AppendS4(std::string& key, std::int32_t value);
void AppendB2(std::string& key, std::uint16_t value);

// S4 of a record ID: the key-1 form of every type that has IDs.
std::string IdKey(std::int32_t id);
// A relation's key from its values: B2(type) + S4(first) + S4(second) (key 1 names left, right;
// key 2 right, left).
std::string RelationKeyOf(std::uint16_t type, std::int32_t first, std::int32_t second);
// A fund posting's key from its values: S4(member ID) + S4(fund ID) + S4(period start).
std::string FundPostingKeyOf(std::int32_t member_id, std::int32_t fund_id, std::int32_t period_start);

// The inverse of S4 over the last four bytes of `key`; 0 for a key shorter than four bytes.
std::int32_t IdFromKey(const std::string& key);

// Key `key_number` (1 or 2) of a record of `type`; empty when the type has no such key.
std::string BuildTypeKey(ConstRecordBytes record, int type, int key_number);

// The key of engine index `index_number` of data-set file `file` (1..4) for a record of that
// file, chosen by the record's kind byte; empty when the kind is not declared in the file or
// the index does not belong to the kind. This is what a rebuild indexes with.
std::string BuildFileKey(ConstRecordBytes record, int file, int index_number);

}  // namespace kirva::storage
