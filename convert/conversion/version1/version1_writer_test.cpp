/*
 * Writes version-1 record files and reads them back through ScanRecordFile, so that the writer and
 * the scanner are checked against each other. SampleSet builds the records in memory. Write puts
 * them into DOS files on drive C:, which the tests look for on the host under c/, and ScanAll
 * collects what the scanner finds. Other tests look at the stored bytes without writing a file,
 * break one record's chain and expect its neighbours to survive, or write a file with no records.
 */
#include "convert/conversion/version1/version1_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "convert/conversion/version1/record_file_scan.h"
#include "convert/conversion/version1/version1_expanders.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_test_fixture.h"

namespace kirva::conversion {
namespace {

using storage::Get;
using v1::StoredRecord;

class WriterTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // 640 KB (640 * 1024 = 655360 bytes) of DOS memory for each test, set once the base fixture is
    // ready.
    dos::SetMemorySize(655360);
  }

  // The callback gets a view of the record's bytes, so each record is copied into a vector of its
  // own. A scan result other than 0 fails the test, but the records seen so far are still
  // returned.
  std::vector<StoredRecord> ScanAll(const std::string& name, std::uint32_t slot) {
    std::vector<StoredRecord> seen;
    EXPECT_EQ(ScanRecordFile("C:\\" + name, slot, [&](std::span<const std::uint8_t> r) {
      seen.emplace_back(r.begin(), r.end());
      return true;
    }), 0);
    return seen;
  }
};

// The order of the calls fixes the positions the tests index by. MEM_ADD gets member 3, address 4,
// meeting 5 and member 7 at 0 to 3; GRP_FND gets group 6, contribution 8, older contribution 9,
// deposit 10 and pledge 11 at 0 to 4. A record put in between shifts the later ones.
v1::Version1RecordSet SampleSet() {
  v1::Version1RecordSet set;
  set.AddMember({.id = 3, .sex = 1, .last_name = "Smith", .first_name = "John",
                 .notes = std::string(240, 'n')})
      .AddAddress({.id = 4, .line1 = "1 Main Street", .city = "Springfield", .state = "IL",
                   .postal_code = "62701"})
      .AddMeeting({.id = 5, .group_id = 6, .date = "01/02/1995", .time = "7:30 pm",
                   .place = "Hall", .values = {1, 2, 3}, .notes = "Bring chairs"})
      .AddMember({.id = 7, .last_name = "Jones"})
      .AddGroup({.id = 6, .name = "Choir"})
      .AddContribution({.id = 8, .member_id = 3, .date = "02/03/1995", .total = 10,
                        .fund_lines = {{.fund_id = 20, .amount = 10}}})
      .AddOlderContribution({.id = 9, .member_id = 7, .total = 5,
                             .fund_lines = {{.fund_id = 20, .amount = 5}}})
      .AddDeposit({.id = 10, .date = "02/04/1995", .payments = {{1, 15}}, .funds = {{20, 15}}})
      .AddPledge({.id = 11, .member_id = 3, .total = 120,
                  .funds = std::vector<v1::PledgeFund>(11, {.fund_id = 20, .amount = 10,
                                                            .start_date = "01/01/1995",
                                                            .end_date = "12/31/1995"})})
      .AddAttendance({.id = 12, .member_id = 3, .group_id = 6, .meeting_id = 5,
                      .date = "01/02/1995", .code = 1})
      .AddFund({.id = 20, .name = "General", .code = 100, .posting_period = 2,
                .posting_year_start = "01/01/1995"})
      .AddRelation({.type = 3, .left_id = 3, .right_id = 7});
  return set;
}

TEST_F(WriterTest, ADataSetWrittenRecordByRecordScansBackAsItWasGiven) {
  v1::Version1RecordSet set = SampleSet();
  ASSERT_TRUE(set.Write("C:"));
  const std::pair<const char*, std::uint32_t> files[] = {
      {v1::mem_add::kName, v1::mem_add::kSlotLength}, {v1::grp_fnd::kName, v1::grp_fnd::kSlotLength},
      {v1::att_rec::kName, v1::att_rec::kSlotLength}, {v1::mem_rel::kName, v1::mem_rel::kSlotLength}};
  for (const auto& [name, slot] : files) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(HostExists(std::string("c/") + name + ".IDX"));
    EXPECT_EQ(ScanAll(name, slot), set.records(name));
  }
  // Guards the comparison above against two empty lists: two members, an address and a meeting
  // make 4; a group, two contributions, a deposit and a pledge make 5.
  EXPECT_EQ(set.records("MEM_ADD").size(), 4u);
  EXPECT_EQ(set.records("GRP_FND").size(), 5u);
}

TEST_F(WriterTest, RecordsStoredAsTheyAreHaveTheirLengthsAndFieldBytes) {
  v1::Version1RecordSet set = SampleSet();
  const auto& mem_add = set.records("MEM_ADD");
  const auto& grp_fnd = set.records("GRP_FND");
  EXPECT_EQ(mem_add[1].size(), static_cast<std::size_t>(v1::address::kSize));
  // A meeting has a fixed part of 135 bytes with its notes directly behind it; "Bring chairs" is
  // 12 characters, so the record is 147 bytes long.
  EXPECT_EQ(mem_add[2].size(), 135u + 12);
  EXPECT_EQ(Get(mem_add[2], v1::meeting::kNotesLength), 12);
  EXPECT_EQ(std::string(mem_add[2].begin() + 135, mem_add[2].end()), "Bring chairs");
  EXPECT_EQ(grp_fnd[4].size(), static_cast<std::size_t>(v1::pledge::Length(11)));
  // Funds lie 35 bytes apart and count from 0, so index 10 is the last of the eleven.
  EXPECT_EQ(Get(grp_fnd[4], storage::Nth(v1::pledge::kFundEndDate, 10, 35)), "12/31/1995");
  // A relation byte by byte: marker, kind 1, type word, left and right IDs.
  EXPECT_EQ(set.records("MEM_REL")[0],
            (StoredRecord{0, 0, 0, 0, 1, 3, 0, 3, 0, 0, 0, 7, 0, 0, 0}));
  for (const auto& record : grp_fnd) EXPECT_EQ(Get(record, v1::record::kLiveMarker), 0);
  // The older contribution is told from the current one by its length alone.
  EXPECT_TRUE(IsCurrentContribution(grp_fnd[1]));
  EXPECT_FALSE(IsCurrentContribution(grp_fnd[2]));
}

TEST_F(WriterTest, ARecordOfAWrittenSetCanBeBrokenByItsHead) {
  v1::Version1RecordSet set = SampleSet();
  v1::Version1RecordSet::RecordHeads heads;
  // Write fills heads with one position per record, in the order the records were added, so
  // heads["MEM_ADD"][0] belongs to the member with 240 characters of notes.
  ASSERT_TRUE(set.Write("C:", true, heads));
  ASSERT_EQ(heads["MEM_ADD"].size(), 4u);
  ASSERT_TRUE(v1::BreakChain("C:\\MEM_ADD", v1::mem_add::kSlotLength, heads["MEM_ADD"][0]));
  std::vector<StoredRecord> rest(set.records("MEM_ADD").begin() + 1, set.records("MEM_ADD").end());
  EXPECT_EQ(ScanAll("MEM_ADD", v1::mem_add::kSlotLength), rest);
  // The scan skips the broken record and leaves a message file for it beside the data file.
  EXPECT_TRUE(HostExists("c/MEM_ADD.MSG"));
}

TEST_F(WriterTest, AnEmptyFileHasOnlyItsHeaderSlot) {
  // With no records there is no index file either, and scanning the file still succeeds and yields
  // nothing.
  ASSERT_TRUE(v1::WriteRecordFile("C:\\MEM_REL", v1::mem_rel::kSlotLength, {}));
  EXPECT_EQ(ReadHostFile("c/MEM_REL.DAT").size(), v1::mem_rel::kSlotLength);
  EXPECT_FALSE(HostExists("c/MEM_REL.IDX"));
  EXPECT_TRUE(ScanAll("MEM_REL", v1::mem_rel::kSlotLength).empty());
}

}  // namespace
}  // namespace kirva::conversion
