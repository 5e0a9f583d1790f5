/*
 * Tests RecordToJson on records built field by field in zero-filled buffers, so a field no test
 * sets reads as zero or empty. StartRecord writes the header first, Set and Nth fill single fields
 * or array entries, and the JSON is then compared with what was stored.
 */
#include "convert/kirvadb/record_json.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "common/day_number.h"
#include "convert/storage/data_set/note_scramble.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

TEST(RecordJson, DecodesTextsDatesMoneyAndGroupsInUse) {
  std::array<std::uint8_t, kRecordBufferSize> record{};
  StartRecord(record, kContribution, 143706);
  Set(record, header::kId, 77);
  Set(record, contribution::kLastName, "M\x81ller");  // u-umlaut in code page 437
  Set(record, contribution::kDate, kNoDate);
  Set(record, contribution::kTotal, 25.75);
  Set(record, contribution::kFundLineCount, 2);
  Set(record, Nth(contribution::kFundLineFundId, 1, contribution::kFundLineStride), 9);
  // The view handed over is cut to 312 bytes, so decoding has to manage without the rest of the
  // larger buffer.
  nlohmann::ordered_json json = RecordToJson(std::span<const std::uint8_t>(record).first(312), kContribution);
  EXPECT_EQ(json["type"], "Contribution");
  EXPECT_EQ(json["id"], 77);
  // Day numbers count from 1600-01-01 as day 0; 143706 days later is 15 June 1993.
  EXPECT_EQ(json["changed"], "1993-06-15");
  EXPECT_EQ(json["last_name"], "M\xC3\xBCller");
  EXPECT_TRUE(json["date"].is_null());
  EXPECT_DOUBLE_EQ(json["total"].get<double>(), 25.75);
  ASSERT_EQ(json["fund_lines"].size(), 2u);
  EXPECT_EQ(json["fund_lines"][1]["fund_id"], 9);
  // No payment was set, yet three come out: this array has no count to shorten it, unlike the fund
  // lines.
  EXPECT_EQ(json["payments"].size(), 3u);

  // A count above what the layout holds is shown as stored, beside the entries there are.
  std::array<std::uint8_t, kRecordBufferSize> pledge{};
  StartRecord(pledge, kPledge, 143706);
  Set(pledge, pledge::kFundCount, 9);
  json = RecordToJson(std::span<const std::uint8_t>(pledge).first(203), kPledge);
  EXPECT_EQ(json["fund_count"], 9);
  EXPECT_EQ(json["funds"].size(), 6u);
}

TEST(RecordJson, NoteTextIsUnscrambledUpToItsEndMark) {
  ::unsetenv("KIRVA_NOTE_KEY");
  std::array<std::uint8_t, 548> record{};
  StartRecord(record, kNote, 0);
  std::string text = "Call after six.";
  std::copy(text.begin(), text.end(), record.begin() + note::kTextOffset);
  record[note::kTextOffset + text.size()] = note::kEndOfText;
  // Scrambling comes last because text and end mark are written in plain form.
  ScrambleNote(record);
  EXPECT_EQ(RecordToJson(record, kNote)["text"], text);
}

TEST(RecordJson, MemberArraysAreFlatValues) {
  std::array<std::uint8_t, 553> record{};
  StartRecord(record, kMember, 0);
  for (int i = 0; i < member::kDateCount; ++i) Set(record, Nth(member::kUserDate, i, member::kDateStride), kNoDate);
  // Day 0 is a real date, so only kNoDate may turn into null.
  Set(record, Nth(member::kUserDate, 3, member::kDateStride), 0);
  Set(record, Nth(member::kUserText, 5, member::kUserTextStride), "last");
  nlohmann::ordered_json json = RecordToJson(record, kMember);
  EXPECT_EQ(json["user_dates"][3], "1600-01-01");
  EXPECT_TRUE(json["user_dates"][0].is_null());
  EXPECT_EQ(json["user_texts"][5], "last");
}

}  // namespace
}  // namespace kirva::storage
