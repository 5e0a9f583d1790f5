// The rebuild of a keyed record file whose indexes cannot be trusted: the data file is set aside
// as ".SAV", a fresh file is created with the same record length and indexes, every live record
// is copied into it (so deleted slots are dropped and record numbers change), the ".SAV" is
// deleted, and the indexes are built anew from the records. A record whose key collides with an
// earlier one is taken out of the file and written with a dump of its bytes to the ".MSG" file,
// and so is a slot that is neither in use nor on the deleted chain (its first four bytes are
// damaged) or that the end of the file cuts short: no record leaves the file without its bytes
// in the ".MSG" and an entry in the report. The result is the engine's OK flag and error code; a
// rebuild cut short leaves the ".SAV".
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_engine.h"

namespace kirva::storage {

// (record, engine index number) -> key; an empty key puts no entry in that index.
using FileKeyBuilder = std::function<std::string(std::span<const std::uint8_t> record, int index_number)>;

// A record the rebuild did not put into the new file; its bytes are in the ".MSG".
struct RebuildLeftOut {
  std::int32_t record = 0;  // its number in the old data file
  std::string why;
};

struct RebuildReport {
  std::int32_t copied = 0;  // records in the new file
  std::vector<RebuildLeftOut> left_out;
};

// `name` is the file's base name (or "data;index"); the engine must be started and the file
// closed. Returns KfOk(). `report`, when given, receives what was copied and left out.
bool RebuildKeyedFile(std::string_view name, std::int32_t record_length, int index_count, KfKeyPairs pairs,
                      const FileKeyBuilder& key_builder, RebuildReport* report = nullptr);

}  // namespace kirva::storage
