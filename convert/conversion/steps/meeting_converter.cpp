/*
 * Turns one version-1 meeting into two stored records, its note first and then the meeting,
 * because the meeting carries the note's ID. The new record is filled field by field from the old
 * one. Its failure text is put together from the converted fields, so it has to follow them.
 */
#include "convert/conversion/steps/meeting_converter.h"

#include <algorithm>
#include <string>

#include "common/date_text.h"
#include "convert/conversion/steps/converted_record.h"
#include "convert/conversion/steps/note_record.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace old = v1::meeting;
namespace now = storage::meeting;
using storage::Get;
using storage::Nth;
using storage::Set;

// The notes' characters as far as the stored record holds them.
std::string MeetingNotes(std::span<const std::uint8_t> record) {
  const std::size_t length = Get(record, old::kNotesLength);
  const auto offset = static_cast<std::size_t>(old::kNotesOffset);
  // A record that ends at or before the offset has no notes. Without this test the unsigned
  // subtraction below would wrap to a huge count.
  if (length == 0 || record.size() <= offset) return {};
  // The stored length can claim more than the record holds: 530 with 100 bytes left gives 100.
  const std::size_t held = std::min(length, record.size() - offset);
  return std::string(record.begin() + static_cast<std::ptrdiff_t>(offset),
                     record.begin() + static_cast<std::ptrdiff_t>(offset + held));
}

}  // namespace

bool ConvertMeeting(ConversionRun& run, std::span<const std::uint8_t> record) {
  if (!StartConverterCall(run, record)) return false;
  const std::int32_t note_id = StoreNoteAsIs(run, MeetingNotes(record));
  std::span<std::uint8_t> v2 = BeginConvertedRecord(run, storage::kMeeting, Get(record, old::kId));
  Set(v2, now::kGroupId, Get(record, old::kGroupId));
  Set(v2, now::kDate, ReadDateText(Get(record, old::kDate), v1::kDatePattern));
  Set(v2, now::kTime, Get(record, old::kTime));
  Set(v2, now::kPlace, Get(record, old::kPlace));
  // Only 1 counts as set; an old value of 2 becomes 0.
  Set(v2, now::kFlag, static_cast<std::uint8_t>(Get(record, old::kFlag) == 1 ? 1 : 0));
  for (int i = 0; i < now::kValueCount; ++i) {
    Set(v2, Nth(now::kValue, i, now::kValueStride), Get(record, Nth(old::kValue, i, old::kValueStride)));
  }
  Set(v2, now::kNoteId, note_id);
  StoreConvertedRecord(run, v2, storage::kMeeting,
                       "Could NOT convert the Meeting record of " +
                           WriteDateText(Get(v2, now::kDate), run.system_data.date_pattern) + " at " +
                           Get(v2, now::kPlace));
  return true;
}

}  // namespace kirva::conversion
