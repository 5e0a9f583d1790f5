/*
 * Runs ScanRecordFile against real files in the test's DOS directory. Each test that needs a data
 * file writes one with the version-1 writer, may damage its slot chains on disk, then scans it.
 * The fixture's Scan gathers the records handed over, the file names consumed and the counts, and
 * the tests compare these with what was written and with the raw bytes of the .MSG dump. Damage
 * has to be done after the writer is closed and before the scan.
 */
#include "convert/conversion/version1/record_file_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/conversion/version1/version1_layouts.h"
#include "convert/conversion/version1/version1_writer.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_test_fixture.h"

namespace kirva::conversion {
namespace {

using v1::StoredRecord;

constexpr std::uint32_t kSlot = 70;  // GRP_FND
// A DOS path; the host-side helpers see the same files as c/GRP_FND.*.
const std::string kName = "C:\\GRP_FND";

// Builds a record with the live marker (bytes 0 to 3) zero, kind 2 in byte 4 and `fill` behind.
// Record(30, 1) is four zeros, a 2 and 25 ones; Record(5, 5) has no room for its fill. Different
// fills let a comparison show records that were swapped or mixed.
StoredRecord Record(std::size_t length, std::uint8_t fill) {
  StoredRecord record(length, fill);
  for (std::size_t i = 0; i < 4 && i < length; ++i) record[i] = 0;
  if (length > 4) record[4] = 2;
  return record;
}

class ScanTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos::SetMemorySize(655360);
  }
  // Some tests end with little memory set; restoring it here keeps that from reaching the next
  // test.
  void TearDown() override {
    dos::SetMemorySize(655360);
    DosTest::TearDown();
  }

  // Writes the records and returns their head slots.
  std::vector<std::int32_t> Write(const std::vector<StoredRecord>& records, bool with_index = true) {
    v1::RecordFileWriter writer;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(writer.Create(kName, kSlot, with_index)) << writer.error();
    std::vector<std::int32_t> heads;
    for (const auto& record : records) heads.push_back(writer.Add(record));
    EXPECT_TRUE(writer.Close()) << writer.error();
    return heads;
  }

  // Scans, keeping every record seen and every file consumed.
  std::uint16_t Scan(std::uint32_t slot = kSlot, bool take = true) {
    ScanOptions options;
    // Recording the name replaces the default deletion, so the scanned files stay on disk for
    // later checks.
    options.consume = [this](const std::string& file) { consumed_.push_back(file); };
    options.counts = &counts_;
    return ScanRecordFile(kName, slot, [&](std::span<const std::uint8_t> record) {
      // The span is valid only during the call, so the bytes are copied.
      seen_.emplace_back(record.begin(), record.end());
      return take;
    }, options);
  }

  std::vector<StoredRecord> seen_;
  std::vector<std::string> consumed_;
  ScanCounts counts_;
};

TEST_F(ScanTest, EveryRecordReachesTheConverterInSlotOrderAndTheDataFileIsConsumed) {
  // The 500-byte record does not fit the first buffer of 70 bytes, so the scan must also grow its
  // buffers midway and go on in order.
  std::vector<StoredRecord> records = {Record(30, 1), Record(64, 2), Record(65, 3),
                                       Record(500, 4), Record(5, 5)};
  Write(records);
  EXPECT_EQ(Scan(), 0);
  EXPECT_EQ(seen_, records);
  EXPECT_EQ(consumed_, std::vector<std::string>{"C:\\GRP_FND.DAT"});
  EXPECT_EQ(counts_.records, 5);
  EXPECT_EQ(counts_.taken, 5);
  EXPECT_EQ(counts_.unreadable, 0);
  // The dump file is created at the first unreadable record, so a clean scan leaves none.
  EXPECT_FALSE(HostExists("c/GRP_FND.MSG"));
}

TEST_F(ScanTest, TheDefaultConsumeActionDeletesTheDataFileAndKeepsTheIndex) {
  Write({Record(30, 1)});
  // The converter refuses the record, yet the scan returns 0 and the data file is deleted: a
  // refusal is not a failure.
  EXPECT_EQ(ScanRecordFile(kName, kSlot, [](std::span<const std::uint8_t>) { return false; }), 0);
  EXPECT_FALSE(HostExists("c/GRP_FND.DAT"));
  EXPECT_TRUE(HostExists("c/GRP_FND.IDX"));
}

TEST_F(ScanTest, AFileOfOnlyFreeSlotsCallsNoConverterAndSucceeds) {
  v1::RecordFileWriter writer;
  ASSERT_TRUE(writer.Create(kName, kSlot));
  // 200 bytes need several 70-byte slots, so removal must leave continuation slots that the scan
  // passes over too.
  std::int32_t a = writer.Add(Record(200, 1));
  std::int32_t b = writer.Add(Record(20, 2));
  ASSERT_TRUE(writer.Remove(a));
  ASSERT_TRUE(writer.Remove(b));
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(Scan(), 0);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(consumed_, std::vector<std::string>{"C:\\GRP_FND.DAT"});
}

TEST_F(ScanTest, UnreadableRecordsAreDumpedToTheMessageFileAndTheScanGoesOn) {
  struct Case {
    const char* what;
    bool (*damage)(const std::string&, std::uint32_t, std::int32_t);
  };
  for (const Case& c : {Case{"broken chain", &v1::BreakChain}, Case{"cut chain", &v1::CutChain}}) {
    SCOPED_TRACE(c.what);
    // These two lists grow with every scan and must be emptied per case; counts_ is replaced as a
    // whole by each scan.
    seen_.clear();
    consumed_.clear();
    std::vector<std::int32_t> heads = Write({Record(30, 1), Record(150, 2), Record(40, 3)});
    ASSERT_TRUE(c.damage(kName, kSlot, heads[1]));
    // The raw head slot as it lies in the file is what the dump shows.
    std::string file = ReadHostFile("c/GRP_FND.DAT");
    std::string head = file.substr(static_cast<std::size_t>(heads[1]) * kSlot, kSlot);

    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(seen_, (std::vector<StoredRecord>{Record(30, 1), Record(40, 3)}));
    EXPECT_EQ(counts_.unreadable, 1);
    EXPECT_EQ(ReadHostFile("c/GRP_FND.MSG"),
              "Data not readable\r\nDump follows\r\n" + head + "\r\n");
    EXPECT_EQ(consumed_, std::vector<std::string>{"C:\\GRP_FND.DAT"});
  }
}

// Every link that cannot be followed ends only the record that holds it: that record's head is
// dumped and the records after it are converted.
TEST_F(ScanTest, ALinkThatCannotBeFollowedDumpsItsRecordAndTheScanGoesOn) {
  // As a slot number this gives a byte offset far outside 32 bits, as does 0x40000000: times 70 it
  // is 75,161,927,680.
  constexpr std::int32_t kFarBeyond = 0x7FFFFFFF;
  struct Case {
    const char* what;
    int link;  // 0: the head's link, 1: the first continuation's, 2: the second's
    std::int32_t (*value)(std::int32_t head, std::int32_t first, std::int32_t second, std::int32_t slots);
  };
  const Case cases[] = {
      {"0x7FFFFFFF", 0, [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return kFarBeyond; }},
      {"0x7FFFFFFF from a continuation", 2,
       [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return kFarBeyond; }},
      {"beyond what a file can be read at", 0,
       [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return 0x40000000; }},
      {"just past the end", 0, [](std::int32_t, std::int32_t, std::int32_t, std::int32_t slots) { return slots; }},
      {"-1", 0, [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return -1; }},
      {"the lowest long", 1, [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return INT32_MIN; }},
      {"the head itself", 0, [](std::int32_t head, std::int32_t, std::int32_t, std::int32_t) { return head; }},
      {"a continuation itself", 1, [](std::int32_t, std::int32_t first, std::int32_t, std::int32_t) { return first; }},
      {"a loop of two continuations", 2,
       [](std::int32_t, std::int32_t first, std::int32_t, std::int32_t) { return first; }},
      {"back to its head", 2, [](std::int32_t head, std::int32_t, std::int32_t, std::int32_t) { return head; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen_.clear();
    consumed_.clear();
    // The middle record takes a head and three continuations.
    std::vector<std::int32_t> heads = Write({Record(30, 1), Record(200, 2), Record(40, 3)});
    const std::int32_t first = v1::ChainLink(kName, kSlot, heads[1]);
    const std::int32_t second = v1::ChainLink(kName, kSlot, first);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    std::string file = ReadHostFile("c/GRP_FND.DAT");
    // Slots are numbered from 0, so the last is slots - 1 and a link equal to `slots` points just
    // past the end.
    const auto slots = static_cast<std::int32_t>(file.size() / kSlot);
    const std::int32_t damaged[] = {heads[1], first, second};
    // c.link picks the slot whose link is overwritten: 0 the head, 1 the first continuation, 2 the
    // second.
    ASSERT_TRUE(v1::SetChainLink(kName, kSlot, damaged[c.link], c.value(heads[1], first, second, slots)));
    // Read again after the damage, since a changed head link is part of the slot the dump must
    // show.
    file = ReadHostFile("c/GRP_FND.DAT");
    const std::string head = file.substr(static_cast<std::size_t>(heads[1]) * kSlot, kSlot);

    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(seen_, (std::vector<StoredRecord>{Record(30, 1), Record(40, 3)}));
    EXPECT_EQ(counts_.unreadable, 1);
    EXPECT_EQ(ReadHostFile("c/GRP_FND.MSG"), "Data not readable\r\nDump follows\r\n" + head + "\r\n");
    EXPECT_EQ(consumed_, std::vector<std::string>{"C:\\GRP_FND.DAT"});
  }
}

TEST_F(ScanTest, EachUnreadableRecordAddsItsDumpToTheSameFile) {
  std::vector<std::int32_t> heads = Write({Record(100, 1), Record(100, 2), Record(10, 3)});
  ASSERT_TRUE(v1::BreakChain(kName, kSlot, heads[0]));
  ASSERT_TRUE(v1::BreakChain(kName, kSlot, heads[1]));
  // The first dump must empty this file; appending to it would fail both the size check and the
  // search below.
  MakeHostFile("c/GRP_FND.MSG", "left from an earlier run, longer than what follows ...........");
  EXPECT_EQ(Scan(), 0);
  EXPECT_EQ(seen_.size(), 1u);
  std::string dump = ReadHostFile("c/GRP_FND.MSG");
  // Each dump is 33 bytes of text, the 70-byte slot and a line end of 2, so 105 bytes, and two
  // make 210.
  EXPECT_EQ(dump.size(), 2 * (std::string("Data not readable\r\nDump follows\r\n").size() + kSlot + 2));
  EXPECT_EQ(dump.find("earlier run"), std::string::npos);
}

TEST_F(ScanTest, FailuresReportTheirCodeKeepTheDataFileAndConsumeTheIndex) {
  struct Case {
    const char* what;
    std::uint32_t slot;
    std::uint32_t memory;
    std::uint16_t code;
  };
  const Case cases[] = {
      {"slot above 65520", 65521, 655360, kScanSlotTooLong},
      {"no memory for the buffers", kSlot, 100, kScanNoMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    consumed_.clear();
    Write({Record(30, 1)});
    // Lowered after the file is written, so that the limit applies to the scan alone.
    dos::SetMemorySize(c.memory);
    EXPECT_EQ(Scan(c.slot), c.code);
    dos::SetMemorySize(655360);
    EXPECT_TRUE(HostExists("c/GRP_FND.DAT"));
    EXPECT_EQ(consumed_, std::vector<std::string>{"C:\\GRP_FND.IDX"});
  }
}

TEST_F(ScanTest, AMissingDataFileFailsWithTheOpenError) {
  // Nothing was written, so the open fails; the index name is still handed to the consume action.
  EXPECT_EQ(Scan(), kKfFileNotFound);
  EXPECT_EQ(consumed_, std::vector<std::string>{"C:\\GRP_FND.IDX"});
}

TEST_F(ScanTest, ARecordLongerThanTheBuffersGetsBuffersOfItsLength) {
  // Buffers of one slot would hold 70 bytes; the record needs 3000, and the memory is there
  // only for buffers of that size once.
  Write({Record(3000, 7)});
  // The old pair of buffers is held until the new pair is allocated: 6000 + 140 bytes, with 200 to
  // spare.
  dos::SetMemorySize(3000 * 2 + 2 * kSlot + 200);
  EXPECT_EQ(Scan(), 0);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0], Record(3000, 7));

  seen_.clear();
  consumed_.clear();
  dos::SetMemorySize(655360);
  Write({Record(3000, 7)});
  // 3340 bytes hold the old pair and one new buffer (3140) but not the second, so growing fails
  // before the converter is called.
  dos::SetMemorySize(3000 + 2 * kSlot + 200);
  EXPECT_EQ(Scan(), kScanNoMemory);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(ScanTest, AMessageFileThatCannotBeWrittenEndsTheScanWithItsErrorPlus9500) {
  std::vector<std::int32_t> heads = Write({Record(100, 1), Record(10, 2)});
  ASSERT_TRUE(v1::BreakChain(kName, kSlot, heads[0]));
  std::filesystem::create_directory(Host("c/GRP_FND.MSG"));  // cannot be created as a file
  std::uint16_t code = Scan();
  // The code is 9500 plus a nonzero DOS error; the range leaves open which error creating a file
  // over a directory gives.
  EXPECT_GT(code, kScanDumpErrorBase);
  EXPECT_LT(code, kScanDumpErrorBase + 200);
  // The broken record comes first, so the scan ends before it reaches the readable one.
  EXPECT_TRUE(seen_.empty());
  EXPECT_TRUE(HostExists("c/GRP_FND.DAT"));
  EXPECT_EQ(consumed_, std::vector<std::string>{"C:\\GRP_FND.IDX"});
}

}  // namespace
}  // namespace kirva::conversion
