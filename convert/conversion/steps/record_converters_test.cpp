// The converters of members, addresses, meetings, groups, attendance, funds and relations, fed
// with version-1 records in their stored form.
#include <gtest/gtest.h>

#include <algorithm>

#include "convert/conversion/steps/address_converter.h"
#include "convert/conversion/steps/attendance_converter.h"
#include "convert/conversion/steps/conversion_test_support.h"
#include "convert/conversion/steps/fund_converter.h"
#include "convert/conversion/steps/group_converter.h"
#include "convert/conversion/steps/meeting_converter.h"
#include "convert/conversion/steps/member_converter.h"
#include "convert/conversion/steps/relation_converter.h"
#include "convert/conversion/version1/version1_records.h"
#include "convert/storage/data_set/note_scramble.h"

namespace kirva::conversion {
namespace {

using storage::Get;
using storage::Nth;
using testing::kTestToday;
using testing::Record;

// Fits the 143541 expected for 1 January 1993 in the fund test, which is 975 days later.
constexpr std::int32_t kMay2_1990 = 142566;  // 05/02/1990

// Adds two ways to look into a stored note. Notes are stored scrambled, so both helpers unscramble
// a copy of the record before they compare anything; the stored note is left as it is.
class RecordConvertersTest : public testing::ConversionTest {
 protected:
  // The note's text, unscrambled.
  std::string NoteText(std::int32_t note_id, std::size_t length) {
    Record note = Read(storage::kNote, note_id);
    storage::ScrambleNote(std::span<std::uint8_t>(note.data(), 548));
    // The text begins at byte 18 of the 548, which leaves room for 530 characters. The caller
    // passes the length, so the helper itself does not show where a note ends.
    return std::string(note.begin() + 18, note.begin() + 18 + static_cast<std::ptrdiff_t>(length));
  }
  // Tells whether everything behind the first `length` characters is zero, up to the end of the
  // note. Together with NoteText this pins down the whole text area.
  bool NoteIsZeroBehind(std::int32_t note_id, std::size_t length) {
    Record note = Read(storage::kNote, note_id);
    storage::ScrambleNote(std::span<std::uint8_t>(note.data(), 548));
    return std::all_of(note.begin() + 18 + static_cast<std::ptrdiff_t>(length), note.begin() + 548,
                       [](std::uint8_t b) { return b == 0; });
  }
};

// Covers a full member: codes, dates with and without names, the household role and a note. The
// two list codes change places on the way: the version-1 first code lands in kSecondListCode and
// is compared with the second unknown code, and the other way round.
TEST_F(RecordConvertersTest, MemberFieldsCodesDatesAndNote) {
  run().system_data.unknown_codes = {4, 7};
  run().system_data.user_date_names[0] = "Birthday";
  run().system_data.user_date_names[2] = "Baptism";
  v1::Member member;
  member.id = 12;
  member.sex = 2;
  // A household flag of 0 is expected as role 2; the next test has 1 staying 1.
  member.household_flag = 0;
  member.first_list_code = 7;   // the second list's unknown code
  member.second_list_code = 4;  // the first list's unknown code
  member.envelope = "E12";
  member.tax_id = " 123456789";
  member.last_name = "Quist";
  member.first_name = "Mara";
  member.title = "Dr";
  member.telephone = "555-0101";
  member.text25 = "twenty-five";
  member.dates[0] = "05/02/1990";
  member.dates[1] = "05/02/1990";  // no name: not converted
  member.dates[2] = "";            // named but empty
  member.user_texts[5] = "sixth";
  member.notes = "Likes choir";
  ASSERT_TRUE(ConvertMember(run(), v1::PackMember(member)));

  Record got = Read(storage::kMember, 12);
  namespace m = storage::member;
  EXPECT_EQ(Get(got, m::kKind), 0);
  EXPECT_EQ(Get(got, m::kLastName), "Quist");
  EXPECT_EQ(Get(got, m::kHouseholdName), "Quist");
  EXPECT_EQ(Get(got, m::kTitle), "Dr");
  EXPECT_EQ(Get(got, m::kEnvelope), "E12");
  EXPECT_EQ(Get(got, m::kTaxId), " 123456789");  // normalised only by the household step
  EXPECT_EQ(Get(got, m::kText40), "twenty-five");
  // Both codes equal the unknown code of the list they end up in, so both become 0.
  EXPECT_EQ(Get(got, m::kSecondListCode), 0);
  EXPECT_EQ(Get(got, m::kFirstListCode), 0);
  EXPECT_EQ(Get(got, m::kSex), 2);
  EXPECT_EQ(Get(got, m::kHouseholdRole), 2);
  // A user date needs a name and a value. Slot 0 has both, slot 1 lacks the name and slot 2 the
  // value, so the last two hold -1 for no date.
  EXPECT_EQ(Get(got, Nth(m::kUserDate, 0, 4)), kMay2_1990);
  EXPECT_EQ(Get(got, Nth(m::kUserDate, 1, 4)), -1);
  EXPECT_EQ(Get(got, Nth(m::kUserDate, 2, 4)), -1);
  EXPECT_EQ(Get(got, Nth(m::kFurtherDate, 9, 4)), -1);
  // The last argument is the distance in bytes between neighbouring fields: 21 for these texts, 4
  // for the dates above.
  EXPECT_EQ(Get(got, Nth(m::kUserText, 5, 21)), "sixth");
  const std::int32_t note_id = Get(got, m::kNoteId);
  // Stops here when no note was made, since the checks below read the note by this ID.
  ASSERT_NE(note_id, 0);
  // The mark goes behind the last character; a note that ends in the mark keeps it in place.
  EXPECT_EQ(NoteText(note_id, 12), std::string("Likes choir") + '\x1a');
  EXPECT_TRUE(NoteIsZeroBehind(note_id, 12));
  EXPECT_EQ(run().counters[storage::kMember].converted, 1);
}

// Uses the same unknown codes as the test before, but gives each list the code that is unknown in
// the other one, so both must survive.
TEST_F(RecordConvertersTest, MemberCodesOtherThanUnknownAndDatesInTheDataSetsPattern) {
  run().system_data.unknown_codes = {4, 7};
  run().system_data.date_pattern = "dd/mm/yyyy";
  run().system_data.user_date_names[0] = "Birthday";
  v1::Member member;
  member.id = 3;
  member.household_flag = 1;
  member.first_list_code = 4;
  member.second_list_code = 7;
  // Read as day before month this is 2 May 1990; read the other way it would be 5 February.
  member.dates[0] = "02/05/1990";
  ASSERT_TRUE(ConvertMember(run(), v1::PackMember(member)));
  Record got = Read(storage::kMember, 3);
  EXPECT_EQ(Get(got, storage::member::kSecondListCode), 4);
  EXPECT_EQ(Get(got, storage::member::kFirstListCode), 7);
  EXPECT_EQ(Get(got, storage::member::kHouseholdRole), 1);
  EXPECT_EQ(Get(got, storage::member::kUserDate), kMay2_1990);
  // A member without notes gets the note ID 0, and no note record is made for it.
  EXPECT_EQ(Get(got, storage::member::kNoteId), 0);
  EXPECT_FALSE(Has(storage::kNote, 1));
}

// Members are entered in the ID table under their ID, relations are not, as they carry no ID of
// their own.
TEST_F(RecordConvertersTest, EnteredInTheIdTableWhenThereIsOne) {
  StartIdTable();
  v1::Member member;
  member.id = 44;
  ASSERT_TRUE(ConvertMember(run(), v1::PackMember(member)));
  // TmTranslate takes the ID as a variable, so the literal cannot be passed directly.
  std::int32_t id = 44;
  EXPECT_TRUE(run().id_table->TmTranslate(storage::kMember, id));
  v1::Relation relation{102, 44, 45};
  ASSERT_TRUE(ConvertRelation(run(), v1::PackRelation(relation)));
  std::uint8_t type = storage::kRelation;
  // The search starts from the smallest pair of IDs under the relation type, so that an entry for
  // the relation would be found whatever IDs it had.
  std::int32_t first = std::numeric_limits<std::int32_t>::min();
  std::int32_t second = first;
  EXPECT_FALSE(run().id_table->TmNextAtLeast(type, first, second));
}

// A record that is not live makes the converter return false, and neither the data set nor the
// progress counter changes. This differs from a failed store, which returns true.
TEST_F(RecordConvertersTest, RecordsThatAreNotLiveAreIgnored) {
  v1::Address address;
  address.id = 5;
  v1::StoredRecord stored = v1::PackAddress(address);
  // Changes the packed bytes directly, as this byte decides whether the stored record counts as
  // live.
  stored[2] = 1;
  EXPECT_FALSE(ConvertAddress(run(), stored));
  EXPECT_FALSE(Has(storage::kAddress, 5));
  EXPECT_EQ(progress_.counter(), 0);
}

// A refused store must not stop the conversion: the converters still return true, write one line
// that identifies the record and leave the converted counters alone.
TEST_F(RecordConvertersTest, FailedStoresAreLoggedAndSkipped) {
  // Has to be set before the first conversion, so that all six stores below are refused.
  data_set().set_archive(true);  // every add of a record with an ID is refused
  v1::Member member;
  member.id = 1;
  member.first_name = "Mara";
  member.last_name = "Quist";
  EXPECT_TRUE(ConvertMember(run(), v1::PackMember(member)));
  v1::Address address{2, "1 Main Street", "", "Springfield", "IL", "62701", ""};
  EXPECT_TRUE(ConvertAddress(run(), v1::PackAddress(address)));
  v1::Meeting meeting;
  meeting.id = 3;
  meeting.date = "05/02/1990";
  meeting.place = "Hall";
  EXPECT_TRUE(ConvertMeeting(run(), v1::PackMeeting(meeting)));
  v1::Group group;
  group.id = 4;
  group.name = "Choir";
  EXPECT_TRUE(ConvertGroup(run(), v1::PackGroup(group)));
  v1::Attendance attendance{5, 1, 4, 3, "05/02/1990", 1};
  EXPECT_TRUE(ConvertAttendance(run(), v1::PackAttendance(attendance)));
  v1::Fund fund;
  fund.id = 6;
  fund.name = "Building";
  EXPECT_TRUE(ConvertFund(run(), v1::PackFund(fund)));
  // One line per record in the order of conversion. The texts are compared exactly, including the
  // two spaces before "Dated:".
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Could NOT convert the member record for Mara Quist",
                            "Could NOT convert the address record of 1 Main Street, Springfield",
                            "Could NOT convert the Meeting record of 05/02/1990 at Hall",
                            "Could NOT convert the Group record of Choir",
                            "Could NOT convert an Attendance record  Dated: 05/02/1990",
                            "Could NOT convert the Fund record of Building",
                        }));
  // Nothing was stored, so no type may count a converted record, while the progress counter below
  // still counts all six records that were handled.
  for (const TypeCounters& counters : run().counters) EXPECT_EQ(counters.converted, 0);
  EXPECT_EQ(progress_.counter(), 6);
}

// Each address line holds 40 characters. A longer line is cut and logged, but the address is
// converted all the same.
TEST_F(RecordConvertersTest, AddressLinesOfFortyCharactersFitAndLongerOnesAreLogged) {
  const std::string forty(40, 'a');
  // The character past the limit differs from the rest, so it is clear which one the cut must
  // drop.
  const std::string forty_one = std::string(40, 'b') + "X";
  struct Case {
    std::string line1;
    std::string line2;
    std::vector<std::string> log;
  };
  const std::string tail = "Springfield, Springfield IL 62701 rear";
  // Exactly 40 characters log nothing. When the second line is empty it gets no log line of its
  // own, so that case expects four lines and the last one five.
  const Case cases[] = {
      {forty, forty, {}},
      {forty_one, "", {"The fields Addr1 and Addr2 lost some trailing characters", "for the following address:",
                       forty_one, tail}},
      {"PO Box 9", forty_one, {"The fields Addr1 and Addr2 lost some trailing characters",
                               "for the following address:", "PO Box 9", forty_one, tail}},
  };
  std::int32_t id = 0;
  std::vector<std::string> expected_log;
  for (const Case& c : cases) {
    v1::Address address{++id, c.line1, c.line2, "Springfield", "IL", "62701", "rear"};
    ASSERT_TRUE(ConvertAddress(run(), v1::PackAddress(address)));
    Record got = Read(storage::kAddress, id);
    // For a line of up to 40 characters substr returns it whole, so one check serves both the
    // short and the cut lines.
    EXPECT_EQ(Get(got, storage::address::kLine1), c.line1.substr(0, 40));
    EXPECT_EQ(Get(got, storage::address::kLine2), c.line2.substr(0, 40));
    EXPECT_EQ(Get(got, storage::address::kCity), "Springfield");
    EXPECT_EQ(Get(got, storage::address::kText15), "rear");
    expected_log.insert(expected_log.end(), c.log.begin(), c.log.end());
  }
  EXPECT_EQ(LogLines(), expected_log);
  // Cut addresses count as converted too.
  EXPECT_EQ(run().counters[storage::kAddress].converted, 3);
}

// Meeting notes are stored without the end mark that member and group notes get: zeros follow
// directly behind the 12 characters.
TEST_F(RecordConvertersTest, MeetingWithNotesKeptAsTheyAre) {
  v1::Meeting meeting;
  meeting.id = 8;
  meeting.group_id = 3;
  meeting.date = "05/02/1990";
  meeting.time = "19:30";
  meeting.place = "Fellowship hall";
  meeting.flag = 1;
  // A negative number in slot 9 checks both the distance between the values and that the sign is
  // kept.
  meeting.values[9] = -77;
  meeting.notes = "Bring chairs";
  ASSERT_TRUE(ConvertMeeting(run(), v1::PackMeeting(meeting)));
  Record got = Read(storage::kMeeting, 8);
  namespace m = storage::meeting;
  EXPECT_EQ(Get(got, m::kGroupId), 3);
  EXPECT_EQ(Get(got, m::kDate), kMay2_1990);
  EXPECT_EQ(Get(got, m::kTime), "19:30");
  EXPECT_EQ(Get(got, m::kPlace), "Fellowship hall");
  EXPECT_EQ(Get(got, m::kFlag), 1);
  EXPECT_EQ(Get(got, Nth(m::kValue, 9, 4)), -77);
  // The converter leaves the group name empty even though the meeting has a group ID.
  EXPECT_EQ(Get(got, m::kGroupName), "");
  EXPECT_EQ(NoteText(Get(got, m::kNoteId), 12), "Bring chairs");
  EXPECT_TRUE(NoteIsZeroBehind(Get(got, m::kNoteId), 12));
}

// A note holds 548 - 18 = 530 characters, so 70 of the 600 are dropped without making the
// conversion fail.
TEST_F(RecordConvertersTest, MeetingNotesAreCutAtTheNoteSizeAndNoNotesGiveNoNote) {
  v1::Meeting meeting;
  meeting.id = 1;
  meeting.notes = std::string(600, 'n');
  ASSERT_TRUE(ConvertMeeting(run(), v1::PackMeeting(meeting)));
  const std::int32_t note_id = Get(Read(storage::kMeeting, 1), storage::meeting::kNoteId);
  EXPECT_EQ(NoteText(note_id, 530), std::string(530, 'n'));

  meeting.id = 2;
  // Empty notes count as no notes: the meeting is converted with the note ID 0.
  meeting.notes = "";
  ASSERT_TRUE(ConvertMeeting(run(), v1::PackMeeting(meeting)));
  EXPECT_EQ(Get(Read(storage::kMeeting, 2), storage::meeting::kNoteId), 0);
  EXPECT_EQ(run().counters[storage::kMeeting].converted, 2);
}

// The length stored with the notes may exceed what the record holds. The converter must then stop
// at the end of the record and keep the five characters that are there.
TEST_F(RecordConvertersTest, MeetingWhoseNotesLengthRunsPastTheRecordKeepsWhatIsThere) {
  v1::Meeting meeting;
  meeting.id = 1;
  meeting.notes = "short";
  v1::StoredRecord stored = v1::PackMeeting(meeting);
  stored[133] = 0xff;  // claims 255 characters
  ASSERT_TRUE(ConvertMeeting(run(), stored));
  EXPECT_EQ(NoteText(Get(Read(storage::kMeeting, 1), storage::meeting::kNoteId), 5), "short");
}

// Covers a group with plain notes, with notes that already end in the mark, and with none. The
// same version-1 group is reused, so each part changes the ID to get a record of its own.
TEST_F(RecordConvertersTest, GroupWithNotesClosedByTheEndMark) {
  v1::Group group;
  group.id = 9;
  group.name = "Youth choir";
  group.type = 2;
  group.text8 = "YC";
  group.text35 = "thirty-five";
  group.byte86 = 5;
  group.text58 = "fifty-eight";
  group.flag = 1;
  group.notes = "Sundays";
  ASSERT_TRUE(ConvertGroup(run(), v1::PackGroup(group)));
  Record got = Read(storage::kGroup, 9);
  namespace g = storage::group;
  EXPECT_EQ(Get(got, g::kName), "Youth choir");
  // The group type is stored one higher than in version 1, so 2 becomes 3.
  EXPECT_EQ(Get(got, g::kGroupType), 3);
  EXPECT_EQ(Get(got, g::kText8), "YC");
  EXPECT_EQ(Get(got, g::kText35), "thirty-five");
  EXPECT_EQ(Get(got, g::kByte95), 5);
  EXPECT_EQ(Get(got, g::kText58), "fifty-eight");
  EXPECT_EQ(Get(got, g::kFlag), 1);
  // The seven characters of the text are followed by the mark, which makes eight.
  EXPECT_EQ(NoteText(Get(got, g::kNoteId), 8), std::string("Sundays") + '\x1a');
  group.id = 11;
  group.notes = std::string("Sundays") + '\x1a';
  ASSERT_TRUE(ConvertGroup(run(), v1::PackGroup(group)));
  EXPECT_EQ(NoteText(Get(Read(storage::kGroup, 11), g::kNoteId), 8), std::string("Sundays") + '\x1a');
  group.notes = "Sundays";

  group.id = 10;
  group.flag = 2;  // only 1 sets the flag
  // Notes that are absent altogether, as opposed to an empty text; the note ID is 0 here as well.
  group.notes.reset();
  ASSERT_TRUE(ConvertGroup(run(), v1::PackGroup(group)));
  EXPECT_EQ(Get(Read(storage::kGroup, 10), g::kFlag), 0);
  EXPECT_EQ(Get(Read(storage::kGroup, 10), g::kNoteId), 0);
}

// The links to member, group and meeting are carried over unchanged, even when the date is
// unusable.
TEST_F(RecordConvertersTest, AttendanceKeepsItsLinks) {
  // There is no month 13 and no day 45, so the date becomes -1, yet the record is still stored and
  // counted.
  v1::Attendance attendance{21, 3, 4, 5, "13/45/1990", 9};
  ASSERT_TRUE(ConvertAttendance(run(), v1::PackAttendance(attendance)));
  Record got = Read(storage::kAttendance, 21);
  EXPECT_EQ(Get(got, storage::attendance::kMemberId), 3);
  EXPECT_EQ(Get(got, storage::attendance::kGroupId), 4);
  EXPECT_EQ(Get(got, storage::attendance::kMeetingId), 5);
  EXPECT_EQ(Get(got, storage::attendance::kDate), -1);
  EXPECT_EQ(Get(got, storage::attendance::kCode), 9);
  EXPECT_EQ(run().counters[storage::kAttendance].converted, 1);
}

// Shows which fund numbers change: the code turns from a number into text, two of the small codes
// go up by one, and byte103 keeps its value.
TEST_F(RecordConvertersTest, FundNumbersAndCodes) {
  v1::Fund fund;
  fund.id = 2;
  fund.name = "Missions";
  fund.text25 = "abroad";
  fund.code = 4711;
  fund.number97 = -3;
  fund.byte101 = 11;
  fund.posting_period = 3;
  fund.byte103 = 6;
  fund.posting_year_start = "01/01/1993";
  ASSERT_TRUE(ConvertFund(run(), v1::PackFund(fund)));
  Record got = Read(storage::kFund, 2);
  namespace f = storage::fund;
  EXPECT_EQ(Get(got, f::kName), "Missions");
  EXPECT_EQ(Get(got, f::kText25), "abroad");
  EXPECT_EQ(Get(got, f::kCode), "4711");
  EXPECT_EQ(Get(got, f::kText20), "");
  // 11 becomes 12, and this raised value is also the upper limit for the posting period: 3 becomes
  // 4, which is below 12 and stays.
  EXPECT_EQ(Get(got, f::kByte112), 12);
  EXPECT_EQ(Get(got, f::kPostingPeriod), 4);
  EXPECT_EQ(Get(got, f::kByte114), 6);
  EXPECT_EQ(Get(got, f::kPostingYearStart), 143541);  // 1 January 1993
}

// The period is raised by one, limited to the other code, and 11 is turned into 10.
TEST(FundPostingPeriodTest, PlusOneLoweredToTheOtherCodeAndElevenMadeTen) {
  struct Case {
    std::uint8_t period;
    std::uint8_t byte_112;
    std::uint8_t expected;
  };
  // Traced through: 5 becomes 6 and is lowered to 3 by the other code; 10 becomes 11, which a
  // limit of 11, 12 or 200 lets pass, and ends as 10; 9 becomes 10 and stays.
  const Case cases[] = {{0, 12, 1}, {3, 12, 4}, {9, 12, 10}, {10, 12, 10}, {10, 11, 10}, {5, 3, 3}, {10, 200, 10}};
  for (const Case& c : cases) {
    // The casts make a failure print the codes as numbers rather than characters.
    EXPECT_EQ(FundPostingPeriod(c.period, c.byte_112), c.expected) << int(c.period) << " " << int(c.byte_112);
  }
}

// Relations have no ID that could tell two of them apart, so storing the same one again is
// refused. The second call still returns true, logs its line and is not counted as converted.
TEST_F(RecordConvertersTest, RelationsAreAddedWithIdZeroAndDuplicatesLogged) {
  // The negative second ID has to come through unchanged.
  v1::Relation relation{103, 7, -2};
  ASSERT_TRUE(ConvertRelation(run(), v1::PackRelation(relation)));
  ASSERT_TRUE(ConvertRelation(run(), v1::PackRelation(relation)));
  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{103, 7, -2}}));
  EXPECT_EQ(run().counters[storage::kRelation].converted, 1);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Could NOT convert a relation record, this is not critical."}));
}

}  // namespace
}  // namespace kirva::conversion
