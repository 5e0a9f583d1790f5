// The decoded fields of a version-2 record, told one by one to a visitor, in the one order the
// dump and the export both show them: texts as UTF-8, dates as day numbers, IDs and counts as
// integers, money as doubles, repeated groups as arrays of entries (only those in use where the
// record counts them). A visitor has Text(name, std::string), Date(name, day number),
// Integer(name, std::int64_t), Real(name, double) and Array(name, count, fill), where
// fill(entry visitor, i) visits entry i; an entry of one field named "value" is a plain value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/cp437.h"
#include "convert/storage/data_set/record_fields.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {

namespace record_visit {

// Reads the fields of `record` and hands their values to the visitor `V`.
template <typename V>
class Reader {
 public:
  // Keeps a reference to the visitor, which must outlive the reader; VisitRecord builds one reader
  // for the record and Array one for each entry.
  Reader(ConstRecordBytes record, V& visitor) : record_(record), visitor_(visitor) {}

  // Converts from code page 437 here, so the visitor is handed UTF-8.
  void Text(const char* name, TextField field) { visitor_.Text(name, Cp437ToUtf8(Get(record_, field))); }
  // Passes the day number on unconverted and leaves its form to the visitor: JsonFields turns it
  // into an ISO date or null.
  void Date(const char* name, DateField field) { visitor_.Date(name, Get(record_, field)); }
  // Long, Byte and Word fields all reach the visitor as Integer, so it cannot tell their stored
  // widths apart.
  void Long(const char* name, LongField field) { visitor_.Integer(name, Get(record_, field)); }
  void Byte(const char* name, ByteField field) { visitor_.Integer(name, Get(record_, field)); }
  void Word(const char* name, WordField field) { visitor_.Integer(name, Get(record_, field)); }
  void Money(const char* name, MoneyField field) { visitor_.Real(name, Get(record_, field)); }

  // An array of `count` entries, each read by `entry(reader of the entry, index)`.
  template <typename Fill>
  void Array(const char* name, int count, Fill entry) {
    ConstRecordBytes record = record_;
    // `entry` is captured by reference, so a visitor has to call this function before its own
    // Array returns and must not keep it for later.
    visitor_.Array(name, count, [record, &entry](auto& entry_visitor, int i) {
      // The reader of an entry covers the whole record, not a slice of it, so the fields of an
      // entry need offsets from the start of the record; that is why the callers place them by
      // index with Nth or FundField. The visitor type is taken from the argument, as an entry
      // visitor may be of another type than V.
      Reader<std::remove_reference_t<decltype(entry_visitor)>> fields(record, entry_visitor);
      entry(fields, i);
    });
  }

  // Entries in use: the record's count, never more than the layout holds.
  int CountOf(ByteField field, int most) const {
    // A damaged record may hold any count: with `most` 8, a stored 12 gives 8 and a stored 3 gives
    // 3. Without the cap the arrays would read entries past the end of their table.
    int count = Get(record_, field);
    return count < most ? count : most;
  }

 private:
  ConstRecordBytes record_;
  V& visitor_;
};

// The order of the calls is the order of the output. The names become keys in JsonFields, which
// assigns by name, so a name used twice in one record would overwrite the first value. The using
// directive stays inside the function because names such as kNoteId and kDate stand in several
// layouts.
template <typename F>
void MemberFields(F& f) {
  using namespace member;
  // Not plain "kind": VisitRecord has already told the header's kind under that name, and
  // JsonFields would overwrite it.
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
  // The single field named "value" makes JsonFields store the date itself, giving a list like
  // ["1993-06-15", null] instead of a list of objects. All kDateCount places are told, whether
  // filled or not.
  f.Array("user_dates", kDateCount, [](auto& e, int i) { e.Date("value", Nth(kUserDate, i, kDateStride)); });
  f.Array("further_dates", kDateCount, [](auto& e, int i) { e.Date("value", Nth(kFurtherDate, i, kDateStride)); });
  f.Array("user_texts", kUserTextCount, [](auto& e, int i) { e.Text("value", Nth(kUserText, i, kUserTextStride)); });
  f.Text("text_40", kText40);
  f.Text("tax_id", kTaxId);
  f.Long("household_id", kHouseholdId);
  f.Text("household_name", kHouseholdName);
}

template <typename F>
void AddressFields(F& f) {
  using namespace address;
  f.Text("line_1", kLine1);
  f.Text("line_2", kLine2);
  f.Text("city", kCity);
  f.Text("state", kState);
  f.Text("postal_code", kPostalCode);
  f.Text("text_15", kText15);
}

template <typename F>
void MeetingFields(F& f) {
  using namespace meeting;
  f.Long("group_id", kGroupId);
  // Read from the meeting's own bytes; no group is looked up by group_id, so the two are shown as
  // stored even where they disagree.
  f.Text("group_name", kGroupName);
  f.Date("date", kDate);
  f.Text("time", kTime);
  f.Text("place", kPlace);
  f.Byte("flag", kFlag);
  f.Array("values", kValueCount, [](auto& e, int i) { e.Long("value", Nth(kValue, i, kValueStride)); });
  f.Long("note_id", kNoteId);
}

template <typename F>
void GroupFields(F& f) {
  using namespace group;
  f.Text("name", kName);
  // Not plain "type", the key that RecordToJson sets to the name of the record type before the
  // visit.
  f.Byte("group_type", kGroupType);
  f.Text("text_8", kText8);
  f.Text("text_35", kText35);
  f.Byte("byte_95", kByte95);
  f.Text("text_58", kText58);
  f.Byte("flag", kFlag);
  f.Long("note_id", kNoteId);
}

template <typename F>
void ContributionFields(F& f) {
  using namespace contribution;
  f.Long("member_id", kMemberId);
  f.Date("date", kDate);
  f.Text("last_name", kLastName);
  f.Text("envelope", kEnvelope);
  f.Money("total", kTotal);
  // Told as stored, while the fund_lines list is capped at kMaxFundLines, so in a damaged record
  // this number can be larger than the length of the list.
  f.Byte("fund_line_count", kFundLineCount);
  f.Long("deposit_id", kDepositId);
  // Runs over a fixed number of places and asks no count, so unused payments are listed too.
  // "kind" is free here, as JsonFields gives each entry an object of its own.
  f.Array("payments", kPaymentCount, [](auto& e, int i) {
    e.Byte("kind", Nth(kPaymentKind, i, kPaymentStride));
    e.Money("amount", Nth(kPaymentAmount, i, kPaymentStride));
    e.Text("text_16", Nth(kPaymentText16, i, kPaymentStride));
    e.Text("text_5", Nth(kPaymentText5, i, kPaymentStride));
  });
  f.Array("fund_lines", f.CountOf(kFundLineCount, kMaxFundLines), [](auto& e, int i) {
    e.Long("fund_id", Nth(kFundLineFundId, i, kFundLineStride));
    e.Money("amount", Nth(kFundLineAmount, i, kFundLineStride));
    e.Byte("byte", Nth(kFundLineByte, i, kFundLineStride));
  });
}

// The two tables have separate counts: payment_kind_count limits payment_kinds and fund_count
// limits funds. Swapping them would drop entries in use or show unused ones.
template <typename F>
void DepositFields(F& f) {
  using namespace deposit;
  f.Date("date", kDate);
  f.Byte("state", kState);
  f.Text("number", kNumber);
  f.Money("total", kTotal);
  f.Byte("byte_52", kByte52);
  f.Byte("payment_kind_count", kPaymentKindCount);
  f.Byte("fund_count", kFundCount);
  f.Array("payment_kinds", f.CountOf(kPaymentKindCount, kMaxPaymentKinds), [](auto& e, int i) {
    e.Byte("kind", Nth(kPaymentKind, i, kPaymentKindStride));
    e.Money("amount", Nth(kPaymentKindAmount, i, kPaymentKindStride));
  });
  f.Array("funds", f.CountOf(kFundCount, kMaxFunds), [](auto& e, int i) {
    e.Long("fund_id", Nth(kFundId, i, kFundStride));
    e.Money("amount", Nth(kFundAmount, i, kFundStride));
  });
}

template <typename F>
void PledgeFields(F& f) {
  using namespace pledge;
  f.Long("member_id", kMemberId);
  f.Date("date", kDate);
  f.Text("last_name", kLastName);
  f.Text("envelope", kEnvelope);
  f.Money("total", kTotal);
  f.Byte("fund_count", kFundCount);
  // This date and the next are told as stored, not worked out from the dates of the funds listed
  // after them.
  f.Date("earliest_start", kEarliestStart);
  f.Date("latest_end", kLatestEnd);
  f.Array("funds", f.CountOf(kFundCount, kMaxFunds), [](auto& e, int i) {
    // FundField places a field of entry i within the whole pledge record, the part Nth plays for
    // the other layouts.
    e.Long("fund_id", FundField(pledge_fund::kFundId, i));
    e.Money("payment_amount", FundField(pledge_fund::kPaymentAmount, i));
    e.Date("start_date", FundField(pledge_fund::kStartDate, i));
    e.Date("end_date", FundField(pledge_fund::kEndDate, i));
    e.Byte("frequency", FundField(pledge_fund::kFrequency, i));
  });
}

template <typename F>
void FundPostingFields(F& f) {
  using namespace fund_posting;
  f.Long("member_id", kMemberId);
  f.Long("fund_id", kFundId);
  f.Date("period_start", kPeriodStart);
  f.Date("period_end", kPeriodEnd);
  f.Money("given", kGiven);
  f.Money("pledged", kPledged);
}

// A flat record: the IDs are told as plain numbers, and whoever reads the output has to look up
// the records they name.
template <typename F>
void AttendanceFields(F& f) {
  using namespace attendance;
  f.Long("member_id", kMemberId);
  f.Long("group_id", kGroupId);
  f.Long("meeting_id", kMeetingId);
  f.Date("date", kDate);
  f.Byte("code", kCode);
}

template <typename F>
void FundFields(F& f) {
  using namespace fund;
  f.Text("name", kName);
  f.Text("text_25", kText25);
  f.Text("code", kCode);
  f.Text("text_20", kText20);
  // Names like this one are keys of the output too, so renaming one changes what readers of the
  // dump have to ask for.
  f.Byte("byte_112", kByte112);
  f.Byte("posting_period", kPostingPeriod);
  f.Byte("byte_114", kByte114);
  f.Date("posting_year_start", kPostingYearStart);
}

template <typename F>
void RelationFields(F& f) {
  using namespace relation;
  // Named in full for the same reason as group_type: plain "type" would overwrite the name of the
  // record type.
  f.Word("relation_type", kRelationType);
  f.Long("left_id", kLeftId);
  f.Long("right_id", kRightId);
}

// The text of a note, unscrambled, up to its end mark.
std::string NoteText(ConstRecordBytes record);
// Bytes as lower-case hex digits.
std::string HexText(ConstRecordBytes bytes);

// Works on the visitor itself instead of a Reader, so it reads each value with Get, and its text
// skips the code page conversion, which hex digits do not need.
template <typename V>
void DefaultFields(ConstRecordBytes record, V& out) {
  if (Get(record, header::kId) == system_counters::kId) {
    // The index is a record type number, starting at 0: place 3 of the list is the counter of type
    // 3. As each entry has just a "value", JsonFields writes plain numbers.
    out.Array("counters", kRecordTypeCount, [record](auto& entry, int type) {
      entry.Integer("value", Get(record, Nth(system_counters::kCounter, type, system_counters::kCounterStride)));
    });
    out.Date("data_set_date", Get(record, system_counters::kDataSetDate));
    out.Integer("data_set_time", Get(record, system_counters::kDataSetTime));
    out.Integer("archive", Get(record, system_counters::kArchive));
  }
  // Applies to the counters' record as well, whose fields therefore appear twice, decoded and as
  // hex. The size test keeps the start of the subspan inside the record; a record of nothing but a
  // header gets no "bytes".
  if (record.size() > static_cast<std::size_t>(header::kSize)) out.Text("bytes", HexText(record.subspan(header::kSize)));
}

}  // namespace record_visit

// Visits the header fields (id, kind, stamp, changed) and every field of `type` in `record`.
template <typename V>
void VisitRecord(ConstRecordBytes record, int type, V& visitor) {
  using namespace record_visit;
  // The header is told before the type is looked at, so a type the switch does not know still
  // yields these four fields and is no error.
  visitor.Integer("id", Get(record, header::kId));
  visitor.Integer("kind", Get(record, header::kKind));
  visitor.Integer("stamp", Get(record, header::kStamp));
  visitor.Date("changed", Get(record, header::kChangeDate));
  Reader<V> fields(record, visitor);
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
    case kNote:
      // NoteText copies kTextSize bytes without a size check of its own, so a shorter record must
      // not reach it; such a note is told without a "text" field.
      if (record.size() >= static_cast<std::size_t>(note::kTextOffset + note::kTextSize)) visitor.Text("text", NoteText(record));
      break;
    case kDefault: DefaultFields(record, visitor); break;
    default: break;
  }
}

}  // namespace kirva::storage
