/*
 * Turns the raw bytes of one record into a JSON object whose keys keep the order in which they are
 * written. RecordToJson puts the common header values first and then chooses, by record type, the
 * function that adds the rest. Most of these functions go through Fields, which pairs a JSON name
 * with a layout field and converts the value on the way: CP437 text to UTF-8, day numbers to ISO
 * dates. Notes and default records work on the bytes directly, since they need unscrambling or a
 * hex dump.
 */
#include "convert/kirvadb/record_json.h"

#include <cstdio>
#include <vector>

#include "common/cp437.h"
#include "common/day_number.h"
#include "convert/storage/data_set/note_scramble.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

using Json = nlohmann::ordered_json;

// Writes the fields of one record into a JSON object, one call per field.
class Fields {
 public:
  Fields(ConstRecordBytes record, Json& out) : record_(record), out_(out) {}

  void Text(const char* name, TextField field) { out_[name] = Cp437ToUtf8(Get(record_, field)); }
  void Date(const char* name, DateField field) { out_[name] = DateToJson(Get(record_, field)); }
  void Long(const char* name, LongField field) { out_[name] = Get(record_, field); }
  void Byte(const char* name, ByteField field) { out_[name] = Get(record_, field); }
  void Word(const char* name, WordField field) { out_[name] = Get(record_, field); }
  void Money(const char* name, MoneyField field) { out_[name] = Get(record_, field); }

  // An array of `count` entries, each filled by `entry(fields of the entry, index)`.
  template <typename Fill>
  void Array(const char* name, int count, Fill entry) {
    // Starting from an explicit array makes a count of 0 come out as [] rather than null.
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
      Json item = Json::object();
      // The entry gets the whole record, not a slice of it: the callbacks compute each field's
      // place in the record from the index and the stride.
      Fields fields(record_, item);
      entry(fields, i);
      // An entry whose only key is "value" is stored bare, so a list of numbers reads [5, 7] and
      // not [{"value": 5}, {"value": 7}]. An entry with several keys stays an object.
      list.push_back(item.size() == 1 && item.contains("value") ? item["value"] : item);
    }
    out_[name] = list;
  }

  // Entries in use: the record's count, never more than the layout holds.
  int CountOf(ByteField field, int most) const {
    // The count comes from the record and may be damaged. Capping it keeps the callbacks within
    // the layout's entries: a stored 200 with room for 10 gives 10.
    int count = Get(record_, field);
    return count < most ? count : most;
  }

 private:
  // A view, not a copy: the record bytes and the JSON object must both outlive this object.
  ConstRecordBytes record_;
  Json& out_;
};

void MemberFields(Fields& f) {
  using namespace member;
  // The top-level key "kind" is already taken by the record header, and writing it again would
  // overwrite that value. "group_type" and "relation_type" stay clear of the header's "type" in
  // the same way.
  f.Byte("member_kind", kKind);
  f.Text("last_name", kLastName);
  f.Text("first_name", kFirstName);
  f.Text("second_name", kSecondName);
  f.Text("title", kTitle);
  f.Text("suffix", kSuffix);
  f.Text("alternate_name", kAlternateName);
  f.Text("text_45", kText45);
  f.Text("telephone", kTelephone);
  f.Text("second_telephone", kSecondTelephone);
  f.Text("extension", kExtension);
  f.Text("envelope", kEnvelope);
  f.Byte("second_list_code", kSecondListCode);
  f.Byte("sex", kSex);
  f.Byte("first_list_code", kFirstListCode);
  f.Byte("household_role", kHouseholdRole);
  f.Long("address_id", kAddressId);
  f.Long("note_id", kNoteId);
  // Every slot is written, used or not, so the position in the list is the slot number. A slot
  // without a valid date becomes null and keeps its place.
  f.Array("user_dates", kDateCount, [](Fields& e, int i) { e.Date("value", Nth(kUserDate, i, kDateStride)); });
  f.Array("further_dates", kDateCount, [](Fields& e, int i) { e.Date("value", Nth(kFurtherDate, i, kDateStride)); });
  f.Array("user_texts", kUserTextCount, [](Fields& e, int i) { e.Text("value", Nth(kUserText, i, kUserTextStride)); });
  f.Text("text_40", kText40);
  f.Text("tax_id", kTaxId);
  f.Long("household_id", kHouseholdId);
  f.Text("household_name", kHouseholdName);
}

void AddressFields(Fields& f) {
  using namespace address;
  f.Text("line_1", kLine1);
  f.Text("line_2", kLine2);
  f.Text("city", kCity);
  f.Text("state", kState);
  f.Text("postal_code", kPostalCode);
  f.Text("text_15", kText15);
}

void MeetingFields(Fields& f) {
  using namespace meeting;
  f.Long("group_id", kGroupId);
  f.Text("group_name", kGroupName);
  f.Date("date", kDate);
  f.Text("time", kTime);
  f.Text("place", kPlace);
  f.Byte("flag", kFlag);
  f.Array("values", kValueCount, [](Fields& e, int i) { e.Long("value", Nth(kValue, i, kValueStride)); });
  f.Long("note_id", kNoteId);
}

void GroupFields(Fields& f) {
  using namespace group;
  f.Text("name", kName);
  f.Byte("group_type", kGroupType);
  f.Text("text_8", kText8);
  f.Text("text_35", kText35);
  f.Byte("byte_95", kByte95);
  f.Text("text_58", kText58);
  f.Byte("flag", kFlag);
  f.Long("note_id", kNoteId);
}

void ContributionFields(Fields& f) {
  using namespace contribution;
  f.Long("member_id", kMemberId);
  f.Date("date", kDate);
  f.Text("last_name", kLastName);
  f.Text("envelope", kEnvelope);
  f.Money("total", kTotal);
  // Written as stored, without the cap, so with a damaged count it can be larger than the length
  // of "fund_lines".
  f.Byte("fund_line_count", kFundLineCount);
  f.Long("deposit_id", kDepositId);
  // Payments have no count in the record, so all kPaymentCount slots are listed, while the fund
  // lines below stop at the stored count.
  f.Array("payments", kPaymentCount, [](Fields& e, int i) {
    e.Byte("kind", Nth(kPaymentKind, i, kPaymentStride));
    e.Money("amount", Nth(kPaymentAmount, i, kPaymentStride));
    e.Text("text_16", Nth(kPaymentText16, i, kPaymentStride));
    e.Text("text_5", Nth(kPaymentText5, i, kPaymentStride));
  });
  f.Array("fund_lines", f.CountOf(kFundLineCount, kMaxFundLines), [](Fields& e, int i) {
    e.Long("fund_id", Nth(kFundLineFundId, i, kFundLineStride));
    e.Money("amount", Nth(kFundLineAmount, i, kFundLineStride));
    e.Byte("byte", Nth(kFundLineByte, i, kFundLineStride));
  });
}

void DepositFields(Fields& f) {
  using namespace deposit;
  f.Date("date", kDate);
  f.Byte("state", kState);
  f.Text("number", kNumber);
  f.Money("total", kTotal);
  f.Byte("byte_52", kByte52);
  f.Byte("payment_kind_count", kPaymentKindCount);
  f.Byte("fund_count", kFundCount);
  // Payment kinds and funds are separate lists, each with its own count and its own limit; the
  // counts must not be swapped.
  f.Array("payment_kinds", f.CountOf(kPaymentKindCount, kMaxPaymentKinds), [](Fields& e, int i) {
    e.Byte("kind", Nth(kPaymentKind, i, kPaymentKindStride));
    e.Money("amount", Nth(kPaymentKindAmount, i, kPaymentKindStride));
  });
  f.Array("funds", f.CountOf(kFundCount, kMaxFunds), [](Fields& e, int i) {
    e.Long("fund_id", Nth(kFundId, i, kFundStride));
    e.Money("amount", Nth(kFundAmount, i, kFundStride));
  });
}

void PledgeFields(Fields& f) {
  using namespace pledge;
  f.Long("member_id", kMemberId);
  f.Date("date", kDate);
  f.Text("last_name", kLastName);
  f.Text("envelope", kEnvelope);
  f.Money("total", kTotal);
  f.Byte("fund_count", kFundCount);
  f.Date("earliest_start", kEarliestStart);
  f.Date("latest_end", kLatestEnd);
  // The pledge_fund fields are described relative to one fund entry, and FundField places them for
  // fund i, which is why no stride is passed here as it is with Nth.
  f.Array("funds", f.CountOf(kFundCount, kMaxFunds), [](Fields& e, int i) {
    e.Long("fund_id", FundField(pledge_fund::kFundId, i));
    e.Money("payment_amount", FundField(pledge_fund::kPaymentAmount, i));
    e.Date("start_date", FundField(pledge_fund::kStartDate, i));
    e.Date("end_date", FundField(pledge_fund::kEndDate, i));
    e.Byte("frequency", FundField(pledge_fund::kFrequency, i));
  });
}

void FundPostingFields(Fields& f) {
  using namespace fund_posting;
  f.Long("member_id", kMemberId);
  f.Long("fund_id", kFundId);
  f.Date("period_start", kPeriodStart);
  f.Date("period_end", kPeriodEnd);
  f.Money("given", kGiven);
  f.Money("pledged", kPledged);
}

void AttendanceFields(Fields& f) {
  using namespace attendance;
  f.Long("member_id", kMemberId);
  f.Long("group_id", kGroupId);
  f.Long("meeting_id", kMeetingId);
  f.Date("date", kDate);
  f.Byte("code", kCode);
}

void FundFields(Fields& f) {
  using namespace fund;
  f.Text("name", kName);
  f.Text("text_25", kText25);
  f.Text("code", kCode);
  f.Text("text_20", kText20);
  f.Byte("byte_112", kByte112);
  f.Byte("posting_period", kPostingPeriod);
  f.Byte("byte_114", kByte114);
  f.Date("posting_year_start", kPostingYearStart);
}

void RelationFields(Fields& f) {
  using namespace relation;
  f.Word("relation_type", kRelationType);
  f.Long("left_id", kLeftId);
  f.Long("right_id", kRightId);
}

std::string Hex(ConstRecordBytes bytes) {
  std::string text;
  // Two hex digits and the terminating zero. Each byte gives exactly two characters (10 becomes
  // "0a"), so byte n is found at character 2 * n.
  char digits[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    text += digits;
  }
  return text;
}

void NoteFields(ConstRecordBytes record, Json& out) {
  // A record too short to hold the whole text area gets no "text" key instead of being read past
  // its end.
  if (record.size() < static_cast<std::size_t>(note::kTextOffset + note::kTextSize)) return;
  // The text is copied because it is unscrambled in place and the record itself is read-only.
  std::vector<std::uint8_t> text(record.begin() + note::kTextOffset,
                                 record.begin() + note::kTextOffset + note::kTextSize);
  ScrambleNoteText(text, NoteScrambleKey());
  // The end can be looked for only after unscrambling. The text stops at the first zero byte or
  // end mark, whichever comes first; with neither, the full area is taken.
  std::size_t end = 0;
  while (end < text.size() && text[end] != 0 && text[end] != note::kEndOfText) ++end;
  out["text"] = Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(text.data()), end));
}

void DefaultFields(ConstRecordBytes record, Json& out) {
  // Only the record with this ID has the layout of the system counters; other default records give
  // nothing but their bytes.
  if (Get(record, header::kId) == system_counters::kId) {
    Json counters = Json::array();
    // The position in the list is the record type number, so counters[type] belongs to that type.
    for (int type = 0; type < kRecordTypeCount; ++type) {
      counters.push_back(Get(record, Nth(system_counters::kCounter, type, system_counters::kCounterStride)));
    }
    out["counters"] = counters;
    out["data_set_date"] = DateToJson(Get(record, system_counters::kDataSetDate));
    out["data_set_time"] = Get(record, system_counters::kDataSetTime);
    out["archive"] = Get(record, system_counters::kArchive);
  }
  // Everything behind the header is also given as hex, for the system counters too, where it
  // repeats the decoded values in raw form. A record of header size or less has no "bytes" key.
  if (record.size() > static_cast<std::size_t>(header::kSize)) out["bytes"] = Hex(record.subspan(header::kSize));
}

}  // namespace

// A day number that stands for no calendar date becomes JSON null, not an empty text. Month and
// day are padded with zeros, so 5 March 2001 reads "2001-03-05" and the texts sort by date.
Json DateToJson(std::int32_t day_number) {
  std::optional<CalendarDate> date = DateOfDayNumber(day_number);
  if (!date) return nullptr;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
  return text;
}

Json RecordToJson(ConstRecordBytes record, int type) {
  Json out = Json::object();
  // IsRecordType is tested first so that TypeInfo is asked only about valid numbers. A number that
  // is invalid or has no name is still labelled, for example "type 99".
  out["type"] = IsRecordType(type) && !TypeInfo(type).name.empty() ? std::string(TypeInfo(type).name)
                                                                    : "type " + std::to_string(type);
  out["id"] = Get(record, header::kId);
  out["kind"] = Get(record, header::kKind);
  out["stamp"] = Get(record, header::kStamp);
  out["changed"] = DateToJson(Get(record, header::kChangeDate));
  // Fields writes straight into out, so the type's own keys follow the header keys set above.
  Fields fields(record, out);
  switch (type) {
    case kMember: MemberFields(fields); break;
    case kAddress: AddressFields(fields); break;
    case kMeeting: MeetingFields(fields); break;
    case kGroup: GroupFields(fields); break;
    case kContribution: ContributionFields(fields); break;
    case kDeposit: DepositFields(fields); break;
    case kPledge: PledgeFields(fields); break;
    case kFundPosting: FundPostingFields(fields); break;
    case kAttendance: AttendanceFields(fields); break;
    case kFund: FundFields(fields); break;
    case kRelation: RelationFields(fields); break;
    case kNote: NoteFields(record, out); break;
    case kDefault: DefaultFields(record, out); break;
    // A type without a case keeps just the header values; it is not treated as an error.
    default: break;
  }
  return out;
}

}  // namespace kirva::storage
