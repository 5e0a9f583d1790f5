/*
 * Converts one version-1 member in stages: the stored record is expanded into the run's buffer,
 * its notes are stored, and BuildMember fills the new record from the expanded one. The notes go
 * first because the member carries their ID. Fields without a version-1 source get fixed starting
 * values.
 */
#include "convert/conversion/steps/member_converter.h"

#include "common/date_text.h"
#include "common/day_number.h"
#include "convert/conversion/steps/converted_record.h"
#include "convert/conversion/steps/note_record.h"
#include "convert/conversion/version1/version1_expanders.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace old = v1::member;
namespace now = storage::member;
using storage::Get;
using storage::Nth;
using storage::Set;

// A code of a code list; the list's "unknown" code is stored as 0.
std::uint8_t ListCode(std::uint8_t code, std::uint8_t unknown_code) { return code == unknown_code ? 0 : code; }

void BuildMember(const ConversionRun& run, std::span<const std::uint8_t> v1, std::span<std::uint8_t> v2,
                 std::int32_t note_id) {
  Set(v2, now::kKind, now::kPerson);
  Set(v2, now::kLastName, Get(v1, old::kLastName));
  Set(v2, now::kFirstName, Get(v1, old::kFirstName));
  Set(v2, now::kSecondName, Get(v1, old::kSecondName));
  Set(v2, now::kTitle, Get(v1, old::kTitle));
  Set(v2, now::kSuffix, Get(v1, old::kSuffix));
  Set(v2, now::kAlternateName, Get(v1, old::kAlternateName));
  Set(v2, now::kText45, Get(v1, old::kText45));
  Set(v2, now::kTelephone, Get(v1, old::kTelephone));
  Set(v2, now::kSecondTelephone, Get(v1, old::kSecondTelephone));
  Set(v2, now::kExtension, Get(v1, old::kExtension));
  Set(v2, now::kEnvelope, Get(v1, old::kEnvelope));
  const KeptSystemData& system = run.system_data;
  // The two list codes change places. The index into the unknown codes follows the version-2
  // field, 1 for the second and 0 for the first, so an old first code equal to unknown_codes[1] is
  // stored as 0.
  Set(v2, now::kSecondListCode, ListCode(Get(v1, old::kFirstListCode), system.unknown_codes[1]));
  Set(v2, now::kSex, Get(v1, old::kSex));
  Set(v2, now::kFirstListCode, ListCode(Get(v1, old::kSecondListCode), system.unknown_codes[0]));
  // The role is 1 for a nonzero flag and 2 for zero, so it is never 0 here.
  Set(v2, now::kHouseholdRole, static_cast<std::uint8_t>(Get(v1, old::kHouseholdFlag) != 0 ? 1 : 2));
  Set(v2, now::kAddressId, 0);
  Set(v2, now::kNoteId, note_id);
  for (int i = 0; i < now::kDateCount; ++i) {
    const std::string text = Get(v1, Nth(old::kUserDate, i, old::kDateStride));
    // A user date counts only when the data set names that date and the member has text for it;
    // otherwise the field gets kNoDate, not a parsed value.
    const bool in_use = !system.user_date_names[static_cast<std::size_t>(i)].empty() && !text.empty();
    Set(v2, Nth(now::kUserDate, i, now::kDateStride), in_use ? ReadDateText(text, system.date_pattern) : kNoDate);
    Set(v2, Nth(now::kFurtherDate, i, now::kDateStride), kNoDate);
  }
  for (int i = 0; i < now::kUserTextCount; ++i) {
    Set(v2, Nth(now::kUserText, i, now::kUserTextStride), Get(v1, Nth(old::kUserText, i, old::kUserTextStride)));
  }
  Set(v2, now::kText40, Get(v1, old::kText25));
  Set(v2, now::kTaxId, Get(v1, old::kTaxId));
  // No household is linked yet, but the name already holds the member's own last name.
  Set(v2, now::kHouseholdId, 0);
  Set(v2, now::kHouseholdName, Get(v1, old::kLastName));
}

}  // namespace

bool ConvertMember(ConversionRun& run, std::span<const std::uint8_t> record) {
  if (!StartConverterCall(run, record)) return false;
  ExpandMember(record, run.version1_buffer);
  // This is a view of the run's buffer, not a copy: the buffer must keep its contents until the
  // failure text below has read the names.
  std::span<const std::uint8_t> v1(run.version1_buffer);
  const std::int32_t note_id = StoreClosedNote(run, Get(v1, old::kNotes));
  std::span<std::uint8_t> v2 = BeginConvertedRecord(run, storage::kMember, Get(v1, old::kId));
  BuildMember(run, v1, v2, note_id);
  StoreConvertedRecord(run, v2, storage::kMember,
                       "Could NOT convert the member record for " + Get(v1, old::kFirstName) + " " +
                           Get(v1, old::kLastName));
  // True means the record was taken, even when storing it failed.
  return true;
}

}  // namespace kirva::conversion
