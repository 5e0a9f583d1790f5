/*
 * Builds the text by switching on the record type and joining the fields that the type's layout
 * names. The type alone decides which fields are read, so it must match the layout of the bytes
 * passed in; nothing here checks that.
 */
#include "convert/conversion/steps/record_description.h"

#include "common/date_text.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::conversion {
namespace {

using storage::Get;

std::string DateOf(storage::ConstRecordBytes record, storage::DateField field) {
  return WriteDateText(Get(record, field), "mm/dd/yyyy");
}

}  // namespace

std::string DescribeRecord(storage::ConstRecordBytes record, int type) {
  namespace m = storage::member;
  namespace a = storage::address;
  switch (type) {
    case storage::kMember:
      // The separators are fixed, so an empty field leaves its punctuation behind: with only the
      // names Smith and John filled in, the text is "Smith, John  () ".
      return Get(record, m::kLastName) + ", " + Get(record, m::kFirstName) + " " + Get(record, m::kSecondName) +
             " (" + Get(record, m::kAlternateName) + ") " + Get(record, m::kSuffix);
    case storage::kAddress:
      return Get(record, a::kLine1) + " " + Get(record, a::kCity) + " " + Get(record, a::kPostalCode);
    case storage::kMeeting:
      return "Dated : " + DateOf(record, storage::meeting::kDate) + "  " + "@ " + Get(record, storage::meeting::kPlace);
    case storage::kGroup: return Get(record, storage::group::kName);
    case storage::kFund: return Get(record, storage::fund::kName);
    case storage::kContribution:
      return "Envelope #" + Get(record, storage::contribution::kEnvelope) + "  Dated: " +
             DateOf(record, storage::contribution::kDate);
    case storage::kPledge:
      return "Envelope #" + Get(record, storage::pledge::kEnvelope) + "  Dated: " + DateOf(record, storage::pledge::kDate);
    case storage::kDeposit: return "Dated: " + DateOf(record, storage::deposit::kDate);
    case storage::kAttendance: return "Dated : " + DateOf(record, storage::attendance::kDate);
    // A type without a case, such as a relation, gives empty text instead of an error, so callers
    // may pass a type code unchecked.
    default: return {};
  }
}

}  // namespace kirva::conversion
