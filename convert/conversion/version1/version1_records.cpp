/*
 * Turns field structs into the byte vectors that a version-1 record file stores, one free function
 * per record kind. Members and groups run through Packer, which appends each field behind the
 * last, so there the order of the calls is the layout. The other kinds start as a zeroed buffer of
 * their final size from AsIs and get their fields set at fixed or computed offsets. Both ways
 * begin the record with a zero four-byte marker and then set the kind. The functions share no
 * state and return a vector that the caller owns.
 */
#include "convert/conversion/version1/version1_records.h"

#include <algorithm>

#include "common/byte_fields.h"
#include "common/length_text.h"
#include "convert/conversion/version1/version1_layouts.h"

namespace kirva::conversion::v1 {

namespace {

// Appends the fields of a packed record one behind the other.
class Packer {
 public:
  // Puts marker and kind first, so the kind lands at byte 4 and the first field of the record at
  // byte 5.
  explicit Packer(std::uint8_t kind) {
    Long(0);  // live marker
    Byte(kind);
  }
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  // The lambda gets exactly the four new bytes, so it writes at offset 0 whatever the record's
  // length is by then.
  void Long(std::int32_t value) { Fixed(4, [&](Bytes b) { WriteI32(b, 0, value); }); }
  // A text at its own length: length byte and characters (at most 255).
  void Text(const std::string& text) {
    // Cutting comes before the length byte is written, so the byte and the characters behind it
    // agree. "Ann" becomes 3, A, n, n; a text of 300 characters keeps 255; an empty text is a
    // single 0 byte.
    std::string kept = CutText(text, kMaxTextLength);
    Byte(static_cast<std::uint8_t>(kept.size()));
    bytes_.insert(bytes_.end(), kept.begin(), kept.end());
  }
  template <typename Container>
  void Texts(const Container& texts) {
    for (const auto& text : texts) Text(text);
  }
  // Moves the bytes out, so this is the last call on a Packer.
  StoredRecord Take() { return std::move(bytes_); }

 private:
  template <typename Write>
  void Fixed(std::size_t count, Write write) {
    // Grows the record first and takes the span afterwards, because the resize may move the bytes
    // and would leave an earlier span dangling.
    bytes_.resize(bytes_.size() + count);
    write(Bytes(bytes_).last(count));
  }
  StoredRecord bytes_;
};

// A record stored as is: zero bytes of `size`, marker 0 and the kind set.
StoredRecord AsIs(std::size_t size, std::uint8_t kind) {
  // The zero fill already supplies the marker and leaves every field that a caller does not set at
  // 0.
  StoredRecord record(size, 0);
  storage::Set(record, record::kKind, kind);
  return record;
}

}  // namespace

// No offsets are stored, so a reader finds a text only by stepping over the ones before it.
// Adding, dropping or swapping a call here shifts everything behind it, and empty texts must still
// be written as their 0 length byte.
StoredRecord PackMember(const Member& m) {
  Packer pack(mem_add::kMember);
  pack.Long(m.id);
  pack.Byte(m.sex);
  pack.Byte(m.household_flag);
  pack.Byte(m.first_list_code);
  pack.Byte(m.second_list_code);
  pack.Texts(std::array{m.envelope, m.tax_id, m.last_name, m.first_name, m.second_name,
                        m.suffix, m.telephone, m.second_telephone, m.extension, m.text25,
                        m.title});
  pack.Texts(m.dates);
  pack.Text(m.alternate_name);
  pack.Text(m.text45);
  pack.Texts(m.user_texts);
  // Absent notes add nothing, while present but empty notes add a 0 length byte, so the two cases
  // give records of different length.
  if (m.notes) pack.Text(*m.notes);
  return pack.Take();
}

// The byte fields go in ahead of the texts, which is not the order of the struct's members; the
// order here is the one that counts.
StoredRecord PackGroup(const Group& g) {
  Packer pack(grp_fnd::kGroup);
  pack.Long(g.id);
  pack.Byte(g.type);
  pack.Byte(g.byte86);
  pack.Byte(g.flag);
  pack.Texts(std::array{g.name, g.text8, g.text35, g.text58});
  if (g.notes) pack.Text(*g.notes);
  return pack.Take();
}

// Every address record has the same size. Each Set names its own field, so unlike in PackMember
// the order of these lines does not shape the layout.
StoredRecord PackAddress(const Address& a) {
  namespace f = address;
  StoredRecord r = AsIs(f::kSize, mem_add::kAddress);
  storage::Set(r, f::kId, a.id);
  storage::Set(r, f::kLine1, a.line1);
  storage::Set(r, f::kLine2, a.line2);
  storage::Set(r, f::kCity, a.city);
  storage::Set(r, f::kState, a.state);
  storage::Set(r, f::kPostalCode, a.postal_code);
  storage::Set(r, f::kText15, a.text15);
  return r;
}

StoredRecord PackMeeting(const Meeting& m) {
  namespace f = meeting;
  // The notes are the only part that varies in length: without them the record ends at
  // kNotesOffset, with 20 characters it is 20 bytes longer.
  StoredRecord r = AsIs(f::kNotesOffset + m.notes.size(), mem_add::kMeeting);
  storage::Set(r, f::kId, m.id);
  storage::Set(r, f::kGroupId, m.group_id);
  storage::Set(r, f::kDate, m.date);
  storage::Set(r, f::kTime, m.time);
  storage::Set(r, f::kPlace, m.place);
  storage::Set(r, f::kFlag, m.flag);
  // Entry i lies i strides behind the first value; all kValueCount entries are written, unused
  // ones as 0.
  for (int i = 0; i < f::kValueCount; ++i)
    storage::Set(r, Nth(f::kValue, i, f::kValueStride), m.values[static_cast<std::size_t>(i)]);
  storage::Set(r, f::kNotesLength, static_cast<std::uint16_t>(m.notes.size()));
  std::copy(m.notes.begin(), m.notes.end(), r.begin() + f::kNotesOffset);
  return r;
}

namespace {

// The contribution's head (up to the fund-line count) and its fund lines at `lines_offset`.
StoredRecord ContributionShell(const Contribution& c, int lines_offset) {
  namespace f = contribution;
  // The count is stored in one byte, so lines past the 255th are dropped. Size, count and loop all
  // use this capped number and therefore agree.
  auto lines = std::min<std::size_t>(c.fund_lines.size(), 255);
  StoredRecord r = AsIs(static_cast<std::size_t>(lines_offset) + f::kFundLineSize * lines,
                        grp_fnd::kContribution);
  storage::Set(r, f::kId, c.id);
  storage::Set(r, f::kMemberId, c.member_id);
  storage::Set(r, f::kDate, c.date);
  storage::Set(r, f::kEnvelope, c.envelope);
  storage::Set(r, f::kTotal, c.total);
  storage::Set(r, f::kFundLineCount, static_cast<std::uint8_t>(lines));
  for (std::size_t i = 0; i < lines; ++i) {
    // With the current layout's 138 bytes before the lines and 13 bytes per line, three lines give
    // 177 bytes and the third starts at 138 + 2 * 13 = 164.
    auto at = static_cast<std::size_t>(lines_offset) + i * f::kFundLineSize;
    WriteI32(r, at + f::kFundLineFundId, c.fund_lines[i].fund_id);
    WriteDouble(r, at + f::kFundLineAmount, c.fund_lines[i].amount);
    WriteU8(r, at + f::kFundLineByte, c.fund_lines[i].byte12);
  }
  return r;
}

}  // namespace

// The shell has already sized the record and filled head and fund lines; this adds the payments.
// All three payment slots are written, an unused one with kind 0, amount 0 and empty texts.
StoredRecord PackContribution(const Contribution& c) {
  namespace f = contribution;
  StoredRecord r = ContributionShell(c, f::kFundLinesOffset);
  for (std::size_t i = 0; i < c.payments.size(); ++i) {
    auto at = static_cast<std::size_t>(f::kPaymentsOffset) + i * f::kPaymentSize;
    WriteU8(r, at + f::kPaymentKind, c.payments[i].kind);
    WriteDouble(r, at + f::kPaymentAmount, c.payments[i].amount);
    WriteLengthText(r, at + f::kPaymentText16, f::kPaymentText16Capacity, c.payments[i].text16);
    WriteLengthText(r, at + f::kPaymentText5, f::kPaymentText5Capacity, c.payments[i].text5);
  }
  return r;
}

// Uses the same head fields and kind byte as the current layout, so the kind does not tell the two
// apart. Their lengths do: the starts of the fund lines differ by 12 bytes, which is no multiple
// of the 13-byte line, so no two line counts give equal lengths.
StoredRecord PackOlderContribution(const Contribution& c) {
  namespace o = contribution::older;
  StoredRecord r = ContributionShell(c, o::kFundLinesOffset);
  for (std::size_t i = 0; i < c.payments.size(); ++i) {
    auto at = static_cast<std::size_t>(o::kPaymentsOffset) + i * o::kPaymentSize;
    WriteU8(r, at + o::kPaymentKind, c.payments[i].kind);
    WriteDouble(r, at + o::kPaymentAmount, c.payments[i].amount);
    WriteLengthText(r, at + o::kPaymentText12, o::kPaymentText12Capacity, c.payments[i].text16);
    WriteLengthText(r, at + o::kPaymentText5, o::kPaymentText5Capacity, c.payments[i].text5);
  }
  return r;
}

StoredRecord PackDeposit(const Deposit& d) {
  namespace f = deposit;
  auto payments = std::min<std::size_t>(d.payments.size(), 255);
  auto funds = std::min<std::size_t>(d.funds.size(), 255);
  // The funds follow directly behind the payments actually stored, so their start moves with the
  // payment count, and a reader needs that count to find them. It must be computed from the capped
  // number.
  std::size_t funds_at = f::kPaymentsOffset + f::kPaymentSize * payments;
  StoredRecord r = AsIs(funds_at + f::kFundSize * funds, grp_fnd::kDeposit);
  storage::Set(r, f::kId, d.id);
  storage::Set(r, f::kDate, d.date);
  storage::Set(r, f::kState, d.state);
  storage::Set(r, f::kNumber, d.number);
  storage::Set(r, f::kTotal, d.total);
  storage::Set(r, f::kPaymentCount, static_cast<std::uint8_t>(payments));
  storage::Set(r, f::kFundCount, static_cast<std::uint8_t>(funds));
  for (std::size_t i = 0; i < payments; ++i) {
    auto at = static_cast<std::size_t>(f::kPaymentsOffset) + i * f::kPaymentSize;
    // A payment is its kind byte with the amount right behind it; a fund below is a four-byte id
    // and then the amount.
    WriteU8(r, at, d.payments[i].kind);
    WriteDouble(r, at + 1, d.payments[i].amount);
  }
  for (std::size_t i = 0; i < funds; ++i) {
    auto at = funds_at + i * f::kFundSize;
    WriteI32(r, at, d.funds[i].fund_id);
    WriteDouble(r, at + 4, d.funds[i].amount);
  }
  return r;
}

StoredRecord PackPledge(const Pledge& p) {
  namespace f = pledge;
  // Capped to what the one-byte count can hold; the record length and the loop below follow the
  // same number.
  auto funds = std::min<std::size_t>(p.funds.size(), 255);
  StoredRecord r = AsIs(static_cast<std::size_t>(f::Length(static_cast<int>(funds))),
                        grp_fnd::kPledge);
  storage::Set(r, f::kId, p.id);
  storage::Set(r, f::kMemberId, p.member_id);
  storage::Set(r, f::kDate, p.date);
  storage::Set(r, f::kEnvelope, p.envelope);
  storage::Set(r, f::kTotal, p.total);
  storage::Set(r, f::kFundCount, static_cast<std::uint8_t>(funds));
  for (std::size_t i = 0; i < funds; ++i) {
    int n = static_cast<int>(i);
    // The fund fields are described for the first entry, and Nth moves each of them on by n whole
    // entries of kFundSize.
    storage::Set(r, Nth(f::kFundId, n, f::kFundSize), p.funds[i].fund_id);
    storage::Set(r, Nth(f::kFundAmount, n, f::kFundSize), p.funds[i].amount);
    storage::Set(r, Nth(f::kFundStartDate, n, f::kFundSize), p.funds[i].start_date);
    storage::Set(r, Nth(f::kFundEndDate, n, f::kFundSize), p.funds[i].end_date);
    storage::Set(r, Nth(f::kFundFrequency, n, f::kFundSize), p.funds[i].frequency);
  }
  return r;
}

// A fixed-size record that links member, group and meeting by their ids; the ids are stored as
// given, with no check that such records exist.
StoredRecord PackAttendance(const Attendance& a) {
  namespace f = attendance;
  StoredRecord r = AsIs(f::kSize, att_rec::kAttendance);
  storage::Set(r, f::kId, a.id);
  storage::Set(r, f::kMemberId, a.member_id);
  storage::Set(r, f::kGroupId, a.group_id);
  storage::Set(r, f::kMeetingId, a.meeting_id);
  storage::Set(r, f::kDate, a.date);
  storage::Set(r, f::kCode, a.code);
  return r;
}

// Fixed size as well, and stored under a kind of the ATT_REC file, which it shares with
// attendance.
StoredRecord PackFund(const Fund& fu) {
  namespace f = fund;
  StoredRecord r = AsIs(f::kSize, att_rec::kFund);
  storage::Set(r, f::kId, fu.id);
  storage::Set(r, f::kName, fu.name);
  storage::Set(r, f::kText25, fu.text25);
  storage::Set(r, f::kCode, fu.code);
  storage::Set(r, f::kNumber97, fu.number97);
  storage::Set(r, f::kByte101, fu.byte101);
  storage::Set(r, f::kPostingPeriod, fu.posting_period);
  storage::Set(r, f::kByte103, fu.byte103);
  storage::Set(r, f::kPostingYearStart, fu.posting_year_start);
  return r;
}

// The one kind here without an id of its own: it holds just a 16-bit type and the two ids it
// joins.
StoredRecord PackRelation(const Relation& rel) {
  namespace f = relation;
  StoredRecord r = AsIs(f::kSize, mem_rel::kRelation);
  storage::Set(r, f::kType, rel.type);
  storage::Set(r, f::kLeftId, rel.left_id);
  storage::Set(r, f::kRightId, rel.right_id);
  return r;
}

}  // namespace kirva::conversion::v1
