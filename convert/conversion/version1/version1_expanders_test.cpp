/*
 * Checks the expanders by a round trip: a typed record is filled in, packed to its stored bytes,
 * expanded into the 800-byte work buffer and read back through the field constants of the layouts.
 * Expanded is the common step and starts from a buffer of non-zero bytes, so a missing zero-fill
 * shows. Further cases alter the stored bytes after packing, by a tail, a cut or a false count, to
 * pin down what happens at the end of a record.
 */
#include "convert/conversion/version1/version1_expanders.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "convert/conversion/version1/version1_layouts.h"
#include "convert/conversion/version1/version1_records.h"

namespace kirva::conversion {
namespace {

using storage::Get;
using v1::Nth;

using Buffer = std::array<std::uint8_t, v1::kWorkBufferSize>;

// Takes the expander as a parameter because they share one signature. The filler matters to the
// checks that expect zero behind a record: a byte the expander neither cleared nor wrote would
// read 0xEE there.
template <typename Expand>
Buffer Expanded(const v1::StoredRecord& stored, Expand expand) {
  Buffer buffer;
  buffer.fill(0xEE);  // the expander zero-fills first
  expand(stored, buffer);
  return buffer;
}

// Sets every member field except the notes, so the packed record ends with the sixth user text and
// a test can append its own tail. The four single-byte fields hold different values (2, 1, 3, 4),
// so a swap among them would be noticed.
v1::Member FullMember() {
  v1::Member m;
  m.id = 1234;
  m.sex = v1::member::kFemale;
  m.household_flag = 1;
  m.first_list_code = 3;
  m.second_list_code = 4;
  m.envelope = "E-77";
  m.tax_id = "123-45-6789";
  m.last_name = "Smith";
  m.first_name = "Anna";
  m.second_name = "Maria";
  m.suffix = "Jr.";
  m.telephone = "(555) 123-4567";
  m.second_telephone = "(555) 765-4321";
  m.extension = "12";
  m.text25 = "twenty-five";
  m.title = "Dr.";
  // The dates run from 01/15/1990 to 09/15/1990 and the tenth repeats the first; each fills the 10
  // characters of its field exactly.
  for (int i = 0; i < 10; ++i) m.dates[i] = "0" + std::to_string(i % 9 + 1) + "/15/1990";
  m.alternate_name = "Annie";
  m.text45 = "forty-five";
  for (int i = 0; i < 6; ++i) m.user_texts[i] = "user " + std::to_string(i);
  return m;
}

TEST(MemberExpansion, EveryFieldLandsAtItsExpandedOffset) {
  v1::Member m = FullMember();
  m.notes = std::string(200, 'n');
  Buffer b = Expanded(v1::PackMember(m), ExpandMember);
  namespace f = v1::member;
  EXPECT_EQ(Get(b, v1::record::kLiveMarker), 0);
  EXPECT_EQ(Get(b, v1::record::kKind), v1::mem_add::kMember);
  EXPECT_EQ(Get(b, f::kId), 1234);
  EXPECT_EQ(Get(b, f::kSex), 2);
  EXPECT_EQ(Get(b, f::kHouseholdFlag), 1);
  EXPECT_EQ(Get(b, f::kFirstListCode), 3);
  EXPECT_EQ(Get(b, f::kSecondListCode), 4);
  const std::pair<storage::TextField, std::string> texts[] = {
      {f::kEnvelope, m.envelope},       {f::kTaxId, m.tax_id},
      {f::kLastName, m.last_name},      {f::kFirstName, m.first_name},
      {f::kSecondName, m.second_name},  {f::kSuffix, m.suffix},
      {f::kTelephone, m.telephone},     {f::kSecondTelephone, m.second_telephone},
      {f::kExtension, m.extension},     {f::kText25, m.text25},
      {f::kTitle, m.title},             {f::kAlternateName, m.alternate_name},
      {f::kText45, m.text45},           {f::kNotes, *m.notes}};
  for (const auto& [field, text] : texts) EXPECT_EQ(Get(b, field), text) << field.offset;
  // Date i lies at 167 + 11 i, so the tenth starts at 266 and ends at 276, right before the
  // alternate name at 277.
  for (int i = 0; i < f::kDateCount; ++i)
    EXPECT_EQ(Get(b, Nth(f::kUserDate, i, f::kDateStride)), m.dates[i]);
  // The sixth user text starts at 339 + 5 * 21 = 444 and its field ends at 464, directly before
  // the notes at 465.
  for (int i = 0; i < f::kUserTextCount; ++i)
    EXPECT_EQ(Get(b, Nth(f::kUserText, i, f::kUserTextStride)), m.user_texts[i]);
  // Nothing is written behind the notes.
  for (std::size_t i = f::kNotes.offset + 1 + 200; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(MemberExpansion, TheNotesFollowOnlyWhenARealTextRemains) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> tail;  // bytes behind the six user texts
    std::string notes;
  };
  // The tails cover both sides of the notes rule. Fewer than two bytes, or exactly the bytes 1 and
  // 26, give no notes; three bytes starting with 2 and 26 are a real text. In the last case the
  // length byte says 9 but only two characters follow, so the length is cut to 2. The escape \x1a
  // ends before the y, since y is no hex digit.
  const Case cases[] = {
      {"record ends after the user texts", {}, ""},
      {"one byte left", {7}, ""},
      {"the one-character Ctrl-Z text", {1, 26}, ""},
      {"a one-character text", {1, 'x'}, "x"},
      {"Ctrl-Z inside a longer text", {2, 26, 'y'}, std::string("\x1ay", 2)},
      {"a length byte beyond the record", {9, 'a', 'b'}, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v1::StoredRecord stored = v1::PackMember(FullMember());
    stored.insert(stored.end(), c.tail.begin(), c.tail.end());
    Buffer b = Expanded(stored, ExpandMember);
    EXPECT_EQ(Get(b, v1::member::kNotes), c.notes);
    // The last text before the notes must stay the same whatever the tail holds.
    EXPECT_EQ(Get(b, Nth(v1::member::kUserText, 5, 21)), "user 5");
  }
}

TEST(MemberExpansion, LongTextsAreCutToTheirFieldsAndDoNotSpillIntoTheNext) {
  v1::Member m = FullMember();
  // This text has 19 characters for a field of 10. The unpacker keeps 10 but moves on by the
  // stored length, since otherwise the next date would be read from the middle of this one. The
  // 30-character last name is cut to 20 in the same way.
  m.dates[0] = "01/15/1990 and more";
  m.last_name = std::string(30, 'L');
  Buffer b = Expanded(v1::PackMember(m), ExpandMember);
  namespace f = v1::member;
  EXPECT_EQ(Get(b, f::kUserDate), "01/15/1990");
  EXPECT_EQ(Get(b, Nth(f::kUserDate, 1, f::kDateStride)), m.dates[1]);
  EXPECT_EQ(Get(b, f::kLastName), std::string(20, 'L'));
  EXPECT_EQ(Get(b, f::kFirstName), "Anna");
}

TEST(MemberExpansion, ATruncatedRecordExpandsToWhatItHolds) {
  v1::StoredRecord stored = v1::PackMember(FullMember());
  // The record is cut to 21 bytes. The tax ID still has its length byte of 11 at offset 18, but
  // only two characters remain, so it expands to those two. The walk is then at the end and the
  // later texts stay zero, which reads as empty.
  stored.resize(v1::member::kStoredTextsOffset + 1 + 4 + 3);  // envelope, then 2 of "123-..."
  Buffer b = Expanded(stored, ExpandMember);
  EXPECT_EQ(Get(b, v1::member::kEnvelope), "E-77");
  EXPECT_EQ(Get(b, v1::member::kTaxId), "12");
  EXPECT_EQ(Get(b, v1::member::kLastName), "");
}

TEST(GroupExpansion, FieldsAndNotesUnderTheSameRule) {
  v1::Group g{.id = 9, .name = "Choir", .type = 2, .text8 = "abc", .text35 = "thirty-five",
              .byte86 = 5, .text58 = "fifty-eight", .flag = 1, .notes = "Sings on Sundays"};
  namespace f = v1::group;
  // The three single bytes are stored together before the texts, but expand to 40, 86 and 146,
  // between and behind them.
  Buffer b = Expanded(v1::PackGroup(g), ExpandGroup);
  EXPECT_EQ(Get(b, v1::record::kKind), v1::grp_fnd::kGroup);
  EXPECT_EQ(Get(b, f::kId), 9);
  EXPECT_EQ(Get(b, f::kName), "Choir");
  EXPECT_EQ(Get(b, f::kType), 2);
  EXPECT_EQ(Get(b, f::kText8), "abc");
  EXPECT_EQ(Get(b, f::kText35), "thirty-five");
  EXPECT_EQ(Get(b, f::kByte86), 5);
  EXPECT_EQ(Get(b, f::kText58), "fifty-eight");
  EXPECT_EQ(Get(b, f::kFlag), 1);
  EXPECT_EQ(Get(b, f::kNotes), "Sings on Sundays");

  // A note of just the Ctrl-Z character is stored as the bytes 1 and 26 and reads as no notes,
  // like a record without notes.
  g.notes = "\x1a";
  EXPECT_EQ(Get(Expanded(v1::PackGroup(g), ExpandGroup), f::kNotes), "");
  g.notes.reset();
  EXPECT_EQ(Get(Expanded(v1::PackGroup(g), ExpandGroup), f::kNotes), "");
}

// The amounts are exact in binary, so doubles can be compared with EXPECT_EQ. The first payment
// text has 13 characters, one more than the older layout holds, so that layout shows its cut.
v1::Contribution SampleContribution(int fund_lines) {
  v1::Contribution c{.id = 77, .member_id = 12, .date = "03/01/1994", .envelope = "E-9",
                     .total = 125.5};
  c.payments[0] = {.kind = 1, .amount = 100.25, .text16 = "cheque 123456", .text5 = "ABCDE"};
  c.payments[1] = {.kind = 2, .amount = 20.0, .text16 = "cash", .text5 = "x"};
  c.payments[2] = {.kind = 3, .amount = 5.25, .text16 = "", .text5 = "zz"};
  for (int i = 0; i < fund_lines; ++i)
    c.fund_lines.push_back({.fund_id = 100 + i, .amount = 10.5 * (i + 1),
                            .byte12 = static_cast<std::uint8_t>(i + 1)});
  return c;
}

TEST(ContributionExpansion, BothStoredLayoutsExpandToTheCurrentOne) {
  namespace f = v1::contribution;
  for (int lines : {0, 1, 4}) {
    for (bool older : {false, true}) {
      SCOPED_TRACE(std::to_string(lines) + (older ? " older" : " current"));
      v1::Contribution c = SampleContribution(lines);
      v1::StoredRecord stored = older ? v1::PackOlderContribution(c) : v1::PackContribution(c);
      // With four fund lines the current layout has 138 + 52 = 190 bytes and the older one 126 +
      // 52 = 178. The gap of 12 is three payment entries of 28 instead of 32 bytes, and it is what
      // tells the layouts apart.
      EXPECT_EQ(stored.size(),
                static_cast<std::size_t>(older ? f::older::Length(lines) : f::CurrentLength(lines)));
      EXPECT_EQ(IsCurrentContribution(stored), !older);
      Buffer b = Expanded(stored, ExpandContribution);
      EXPECT_EQ(Get(b, f::kId), 77);
      EXPECT_EQ(Get(b, f::kMemberId), 12);
      EXPECT_EQ(Get(b, f::kDate), "03/01/1994");
      EXPECT_EQ(Get(b, f::kEnvelope), "E-9");
      EXPECT_EQ(Get(b, f::kTotal), 125.5);
      EXPECT_EQ(Get(b, f::kFundLineCount), lines);
      // In the older layout the second and third entries move from 70 and 98 to 74 and 106. The
      // 16-character text can hold only 12 there, so "cheque 123456" comes back as "cheque 12345".
      for (int i = 0; i < 3; ++i) {
        const auto& p = c.payments[static_cast<std::size_t>(i)];
        EXPECT_EQ(Get(b, Nth(f::kPaymentKindField, i, f::kPaymentSize)), p.kind);
        EXPECT_EQ(Get(b, Nth(f::kPaymentAmountField, i, f::kPaymentSize)), p.amount);
        EXPECT_EQ(Get(b, Nth(f::kPaymentText16Field, i, f::kPaymentSize)),
                  p.text16.substr(0, older ? 12 : 16));
        EXPECT_EQ(Get(b, Nth(f::kPaymentText5Field, i, f::kPaymentSize)), p.text5);
      }
      for (int i = 0; i < lines; ++i) {
        const auto& line = c.fund_lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(Get(b, Nth(f::kFundIdField, i, f::kFundLineSize)), line.fund_id);
        EXPECT_EQ(Get(b, Nth(f::kFundAmountField, i, f::kFundLineSize)), line.amount);
        EXPECT_EQ(Get(b, Nth(f::kFundByteField, i, f::kFundLineSize)), line.byte12);
      }
      // Both layouts must end at the same place once expanded, with zeros from there to the end of
      // the buffer.
      for (std::size_t i = f::CurrentLength(lines); i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
    }
  }
}

TEST(DepositExpansion, TheFundEntriesMoveToTheirFixedPlace) {
  namespace f = v1::deposit;
  v1::Deposit d{.id = 5, .date = "12/31/1995", .state = 2, .number = 42, .total = 300.0,
                .payments = {{1, 100.0}, {2, 200.0}},
                .funds = {{11, 50.0}, {12, 150.0}, {13, 100.0}}};
  v1::StoredRecord stored = v1::PackDeposit(d);
  // That is 99 bytes: the head of 45, two payments of 9 and three fund entries of 12, with the
  // fund entries starting at 63.
  EXPECT_EQ(stored.size(), 45u + 9 * 2 + 12 * 3);
  Buffer b = Expanded(stored, ExpandDeposit);
  EXPECT_EQ(Get(b, f::kId), 5);
  EXPECT_EQ(Get(b, f::kDate), "12/31/1995");
  EXPECT_EQ(Get(b, f::kState), 2);
  EXPECT_EQ(Get(b, f::kNumber), 42);
  EXPECT_EQ(Get(b, f::kTotal), 300.0);
  EXPECT_EQ(Get(b, f::kPaymentCount), 2);
  EXPECT_EQ(Get(b, f::kFundCount), 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Get(b, Nth(f::kPaymentKind, i, f::kPaymentSize)), d.payments[i].kind);
    EXPECT_EQ(Get(b, Nth(f::kPaymentAmount, i, f::kPaymentSize)), d.payments[i].amount);
  }
  // The entries are now read at 135, 147 and 159. The fixed place begins where ten payments would
  // end, 45 + 9 * 10 = 135.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Get(b, Nth(f::kFundId, i, f::kFundSize)), d.funds[i].fund_id);
    EXPECT_EQ(Get(b, Nth(f::kFundAmount, i, f::kFundSize)), d.funds[i].amount);
  }
  // The stored fund entries also stay where they were stored, behind the last payment; the rest
  // up to the fixed place and behind the moved entries is zero.
  for (std::size_t i = 0; i < 36; ++i) ASSERT_EQ(b[45 + 18 + i], stored[45 + 18 + i]) << i;
  for (std::size_t i = 45 + 18 + 36; i < f::kFundsOffset; ++i) ASSERT_EQ(b[i], 0) << i;
  for (std::size_t i = f::kFundsOffset + 36; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(DepositExpansion, CountsBeyondTheStoredBytesReadOnlyWhatIsThere) {
  v1::StoredRecord stored = v1::PackDeposit({.id = 1, .funds = {{7, 1.0}}});
  // The count now claims 255 * 12 = 3060 bytes of fund entries, while the record has 57 bytes and
  // only 12 of them follow the head. The copy is limited to those 12, so the first entry arrives
  // and the second stays zero.
  stored[static_cast<std::size_t>(v1::deposit::kFundCount.offset)] = 255;
  Buffer b = Expanded(stored, ExpandDeposit);
  EXPECT_EQ(Get(b, v1::deposit::kFundId), 7);
  EXPECT_EQ(Get(b, Nth(v1::deposit::kFundId, 1, 12)), 0);
}

}  // namespace
}  // namespace kirva::conversion
