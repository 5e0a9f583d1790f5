/*
 * Checks the byte-level helpers for data set records: typed fields read and written at fixed
 * offsets, repeated groups placed by stride, new records started in a buffer, and note text
 * scrambled. The expected values are raw offsets and bytes, so a moved field fails here even when
 * Get and Set still agree with each other. The scramble tests also change the process environment,
 * and each clears or sets KIRVA_NOTE_KEY before it reads the key.
 */
#include "convert/storage/data_set/record_layouts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "convert/storage/data_set/note_scramble.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

TEST(RecordFields, FieldsLandAtTheirOffsetsLittleEndian) {
  std::array<std::uint8_t, 600> record{};
  Set(record, member::kAddressId, 0x01020304);
  EXPECT_EQ(record[215], 0x04);
  EXPECT_EQ(record[218], 0x01);
  // Byte 19 holds the text length and the characters follow it, so the cut shows up both in the
  // stored length and in what Get returns.
  Set(record, member::kLastName, "Lindqvist-Abernathy-Smith");  // 25 characters into text 20
  EXPECT_EQ(record[19], 20);
  EXPECT_EQ(Get(record, member::kLastName), "Lindqvist-Abernathy-");
  Set(record, contribution::kTotal, 12.5);
  EXPECT_DOUBLE_EQ(Get(record, contribution::kTotal), 12.5);
  EXPECT_EQ(record[63], 0x40);  // 12.5 = 0x4029000000000000, high byte last
  // A length byte above the capacity is not trusted.
  record[member::kTitle.offset] = 200;
  EXPECT_EQ(Get(record, member::kTitle).size(), 10u);
  // Fields outside the buffer read as nothing and are not written.
  std::array<std::uint8_t, 20> small{};
  Set(small, member::kAddressId, 5);
  EXPECT_EQ(Get(small, member::kAddressId), 0);
  // A date that cannot be read comes back as -1, not as the 0 of an unreadable number.
  EXPECT_EQ(Get(small, meeting::kDate), -1);
}

TEST(RecordLayouts, RepeatedGroupsAndLayoutEnds) {
  EXPECT_EQ(Nth(member::kUserText, 5, member::kUserTextStride).offset, 408);
  EXPECT_EQ(Nth(contribution::kPaymentText5, 2, contribution::kPaymentStride).offset + 6, 165);
  // Eleven lines of 13 bytes starting at 165, where the payments end, reach 308.
  EXPECT_EQ(Nth(contribution::kFundLineByte, 10, contribution::kFundLineStride).offset + 1, 165 + 11 * 13);
  EXPECT_EQ(Nth(deposit::kFundAmount, 29, deposit::kFundStride).offset + 8, 505);
  EXPECT_EQ(pledge::FundField(pledge_fund::kFrequency, 5).offset + 1, 199);
  EXPECT_EQ(member::kHouseholdName.offset + member::kHouseholdName.capacity + 1, 549);
  EXPECT_EQ(fund_posting::kPledged.offset + 8, 50);
  EXPECT_EQ(attendance::kCode.offset + 1, 35);
  EXPECT_EQ(fund::kPostingYearStart.offset + 4, 119);
  EXPECT_EQ(relation::kRightId.offset + 4, 30);
}

TEST(RecordLayouts, StartRecordZeroFillsTheTypeLengthOnly) {
  std::array<std::uint8_t, kRecordBufferSize> record;
  // The filler makes bytes that StartRecord leaves alone visible: an Address has 200 bytes, so
  // byte 199 is cleared and byte 200 keeps 0xEE.
  record.fill(0xEE);
  StartRecord(record, kAddress, 143706);
  EXPECT_EQ(record[0], 0);
  EXPECT_EQ(Get(record, header::kType), kAddress);
  EXPECT_EQ(Get(record, header::kStamp), 0x0200);
  EXPECT_EQ(Get(record, header::kChangeDate), 143706);
  EXPECT_EQ(record[199], 0);
  EXPECT_EQ(record[200], 0xEE);
}

TEST(NoteScramble, ScramblesWithTheKeyAndRestores) {
  std::array<std::uint8_t, 548> record{};
  record[18] = 'H';
  record[19] = 'i';
  std::array<std::uint8_t, 548> original = record;
  ::unsetenv("KIRVA_NOTE_KEY");
  std::string key = NoteScrambleKey();
  ASSERT_EQ(key.size(), 63u);
  ScrambleNote(record);
  // Position 1 uses key character 2, position 63 key character 1.
  EXPECT_EQ(record[18], static_cast<std::uint8_t>('H' ^ static_cast<std::uint8_t>(~key[1])));
  EXPECT_EQ(record[18 + 62], static_cast<std::uint8_t>(~key[0]));
  // Position 530 is the last byte of the 548-byte record, and 530 % 63 = 26 picks its key
  // character. The text byte there is 0, so the XOR leaves the bare inverted key byte.
  EXPECT_EQ(record[18 + 529], static_cast<std::uint8_t>(~key[530 % 63]));
  EXPECT_EQ(record[17], 0);
  ScrambleNote(record);
  EXPECT_EQ(record, original);
}

TEST(NoteScramble, KeySettingNeedsSixtyThreeCharacters) {
  std::string custom(63, 'x');
  ::setenv("KIRVA_NOTE_KEY", custom.c_str(), 1);
  EXPECT_EQ(NoteScrambleKey(), custom);
  ::setenv("KIRVA_NOTE_KEY", "short", 1);
  EXPECT_EQ(NoteScrambleKey(), std::string(kDefaultNoteKey));
  ::unsetenv("KIRVA_NOTE_KEY");
}

}  // namespace
}  // namespace kirva::storage
