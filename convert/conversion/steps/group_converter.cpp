/*
 * Maps one version-1 group record onto a version-2 one, field by field; its notes are stored first
 * because the group must carry the ID of the Note record.
 */
#include "convert/conversion/steps/group_converter.h"

#include "convert/conversion/steps/converted_record.h"
#include "convert/conversion/steps/note_record.h"
#include "convert/conversion/version1/version1_expanders.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace old = v1::group;
namespace now = storage::group;
using storage::Get;
using storage::Set;

}  // namespace

bool ConvertGroup(ConversionRun& run, std::span<const std::uint8_t> record) {
  if (!StartConverterCall(run, record)) return false;
  ExpandGroup(record, run.version1_buffer);
  std::span<const std::uint8_t> v1(run.version1_buffer);
  const std::int32_t note_id = StoreClosedNote(run, Get(v1, old::kNotes));
  std::span<std::uint8_t> v2 = BeginConvertedRecord(run, storage::kGroup, Get(v1, old::kId));
  Set(v2, now::kName, Get(v1, old::kName));
  // Version-2 types count one higher, so a stored 0 becomes 1. The cast keeps the sum in one byte:
  // 255 would wrap to 0.
  Set(v2, now::kGroupType, static_cast<std::uint8_t>(Get(v1, old::kType) + 1));
  Set(v2, now::kText8, Get(v1, old::kText8));
  Set(v2, now::kText35, Get(v1, old::kText35));
  Set(v2, now::kByte95, Get(v1, old::kByte86));
  Set(v2, now::kText58, Get(v1, old::kText58));
  // Only an exact 1 stays 1; another value, such as 2, becomes 0.
  Set(v2, now::kFlag, static_cast<std::uint8_t>(Get(v1, old::kFlag) == 1 ? 1 : 0));
  Set(v2, now::kNoteId, note_id);
  StoreConvertedRecord(run, v2, storage::kGroup, "Could NOT convert the Group record of " + Get(v1, old::kName));
  // True means that the record was taken; the outcome of the store does not change it.
  return true;
}

}  // namespace kirva::conversion
