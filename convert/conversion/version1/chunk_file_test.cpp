/*
 * Runs the chunk-file unit against files on an emulated DOS drive C and checks three things
 * together: the results, the bytes copied and the exact message lines. Most inputs come from the
 * chunk-file writer; damaged ones are made by patching or cutting its bytes, and disk failures by
 * setting faults on the drive. The fixture collects the messages in lines_, so an empty list
 * proves that an operation was silent, and tests with several cases clear it where each case has
 * its own expected lines.
 */
#include "convert/conversion/version1/chunk_file.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/byte_fields.h"
#include "convert/conversion/version1/chunk_file_writer.h"
#include "platform/dos/drive_faults.h"
#include "platform/dos/dos_test_fixture.h"

namespace kirva::conversion {
namespace {

using namespace chunk_format;
using Lines = std::vector<std::string>;

std::vector<std::uint8_t> Fill(std::size_t size, std::uint8_t value) { return std::vector<std::uint8_t>(size, value); }

ChunkFileLayout WithVersion(std::uint16_t version) {
  ChunkFileLayout layout;
  layout.version = version;
  return layout;
}
ChunkFileLayout WithEntryCount(std::uint16_t count) {
  ChunkFileLayout layout;
  layout.entry_count = count;
  return layout;
}

// Holds one unit with the memory it refers to. Files written as "X.DAT" on the DOS side appear on
// the host as "c/X.DAT", which lets a test patch the bytes between writing and opening.
class ChunkFileTest : public dos::testing::DosTest {
 protected:
  void TearDown() override {
    // The unit may still have a file open, so it goes first, while the DOS drive of the base
    // fixture is still set up.
    unit_.reset();
    dos::ClearDriveFaults('C');
    DosTest::TearDown();
  }

  // Makes the unit at the first call, not in a set-up step, so a test can prepare area_ before the
  // constructor clears it. After unit_.reset() the next call makes a fresh unit that goes on
  // adding to the same lines_.
  ChunkFile& Unit() {
    if (!unit_) {
      unit_ = std::make_unique<ChunkFile>([this](std::string_view line) { lines_.emplace_back(line); }, area_);
    }
    return *unit_;
  }
  void Write(const std::string& name, std::vector<Chunk> chunks, ChunkFileLayout layout = {}) {
    // A failed ASSERT leaves only this helper; the test that called it runs on.
    ASSERT_EQ(WriteChunkFile(name, chunks, layout), dos::kOk);
  }
  void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(WriteFileBytes(name, bytes), dos::kOk);
  }
  // Reads the chunk into a destination of `size` bytes filled with 0xEE first.
  std::optional<std::vector<std::uint8_t>> Read(std::string_view name, std::uint16_t number, std::size_t size) {
    std::vector<std::uint8_t> destination(size, 0xEE);
    if (!Unit().ReadChunk(name, number, destination)) return std::nullopt;
    return destination;
  }

  // area_ and lines_ are declared before unit_ and so destroyed after it: the unit holds a view of
  // the one and a sink that writes to the other.
  std::array<std::uint8_t, kChunk6AreaSize> area_{};
  Lines lines_;
  std::unique_ptr<ChunkFile> unit_;
};

TEST_F(ChunkFileTest, ReadsChunksByNameAndNumberAndCopiesAtMostTheDestination) {
  Write("USERSET.DAT", {{"USER", 1, {1, 2, 3}}, {"USER", 2, {4, 5, 6, 7}}, {"DATA", 1, {9}}});
  // The file was written as USERSET.DAT: DOS file names ignore case, while chunk names, checked
  // below, do not.
  ASSERT_TRUE(Unit().Open("UserSet.dat"));
  EXPECT_EQ(Unit().version(), 5);
  EXPECT_EQ(Unit().entry_count(), 10);
  EXPECT_EQ(Unit().third_word(), 2);

  EXPECT_EQ(Read("USER", 1, 3), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(Read("USER", 2, 2), (std::vector<std::uint8_t>{4, 5}));              // cut to the destination
  EXPECT_EQ(Read("DATA", 1, 3), (std::vector<std::uint8_t>{9, 0xEE, 0xEE}));     // rest left as it was
  EXPECT_EQ(Read("USER", 3, 3), std::nullopt);
  EXPECT_EQ(Read("user", 1, 3), std::nullopt);  // case matters
  EXPECT_TRUE(Unit().Close());
  EXPECT_FALSE(Unit().is_open());
  // A chunk that is not in the map gives false without a message.
  EXPECT_TRUE(lines_.empty());
}

TEST_F(ChunkFileTest, NamesAreCutToFourCharactersAndTheLastMatchingEntryWins) {
  Write("DATASET.DAT", {{"USER", 1, {1}}, {"USE", 1, {2}}, {"USER", 1, {3}}, {"User", 1, {4}}});
  ASSERT_TRUE(Unit().Open("DATASET.DAT"));
  struct Case {
    std::string name;
    std::optional<std::uint8_t> first_byte;
  };
  // "USERS" is cut to "USER" and finds the third entry, the later of the two equal ones. "USE "
  // keeps its blank and so differs from the stored "USE".
  for (const Case& c : std::vector<Case>{{"USER", 3}, {"USERS", 3}, {"USE", 2}, {"User", 4}, {"USE ", std::nullopt},
                                         {"US", std::nullopt}, {"", std::nullopt}}) {
    const auto bytes = Read(c.name, 1, 1);
    EXPECT_EQ(bytes ? std::optional<std::uint8_t>((*bytes)[0]) : std::nullopt, c.first_byte) << c.name;
  }
  EXPECT_TRUE(lines_.empty());
}

// A damaged length byte makes a stored name longer than any chunk name: reading it cut to four
// characters would make it a name it is not, so such an entry never matches.
TEST_F(ChunkFileTest, AnEntryMatchesOnlyWhenItsStoredNameIsExactlyTheName) {
  struct Case {
    std::uint8_t later_length;  // the length byte of the later of two USER 1 entries
    std::optional<std::uint8_t> first_byte;
  };
  // Length 4 leaves the later entry intact, so its byte 2 is read. Lengths 5, 6 and 255 mark its
  // name as cut, and 3 and 0 turn it into "USE" and an empty name; in these cases the search falls
  // back to the first entry and reads 1.
  const Case cases[] = {{4, 2}, {5, 1}, {6, 1}, {255, 1}, {3, 1}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.later_length));
    unit_.reset();
    Write("DATASET.DAT", {{"USER", 1, {1}}, {"USER", 1, {2}}});
    std::string bytes = ReadHostFile("c/DATASET.DAT");
    // Entry 2 starts at 16 * 2 - 10 = 22, and its first byte is the length of the name.
    bytes[MapEntryOffset(2) + kEntryName] = static_cast<char>(c.later_length);
    MakeHostFile("c/DATASET.DAT", bytes);
    ASSERT_TRUE(Unit().Open("DATASET.DAT"));
    const auto read = Read("USER", 1, 1);
    EXPECT_EQ(read ? std::optional<std::uint8_t>((*read)[0]) : std::nullopt, c.first_byte);
    EXPECT_TRUE(Unit().Close());
  }
  // A damaged entry alone gives no chunk, also for a name of five characters cut to four.
  unit_.reset();
  Write("DATASET.DAT", {{"USER", 1, {1}}});
  std::string bytes = ReadHostFile("c/DATASET.DAT");
  bytes[MapEntryOffset(1) + kEntryName] = 5;
  MakeHostFile("c/DATASET.DAT", bytes);
  ASSERT_TRUE(Unit().Open("DATASET.DAT"));
  EXPECT_EQ(Read("USER", 1, 1), std::nullopt);
  EXPECT_EQ(Read("USERS", 1, 1), std::nullopt);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(ChunkFileTest, AnOldVersionMarksTheChunk6AreaWhichTheUnitClearsAtStart) {
  // Must come before the first Unit() call, since the constructor does the clearing.
  area_.fill(7);
  Unit();
  EXPECT_EQ(area_, (std::array<std::uint8_t, kChunk6AreaSize>{}));
  // Neither file holds a chunk, so the mark can come only from the version in the header: 5 leaves
  // byte 0 alone, 4 sets it.
  Write("NEW.DAT", {}, WithVersion(5));
  Write("OLD.DAT", {}, WithVersion(4));
  ASSERT_TRUE(Unit().Open("NEW.DAT"));
  EXPECT_EQ(area_[0], 0);
  Unit().Close();
  ASSERT_TRUE(Unit().Open("OLD.DAT"));
  EXPECT_EQ(area_[0], 1);
  EXPECT_EQ(area_[1], 0);
}

TEST_F(ChunkFileTest, AMissingFileIsCreatedEmpty) {
  ASSERT_TRUE(Unit().Open("NOTHERE.DAT"));
  // Creating a missing file is a normal outcome and gives no message.
  EXPECT_TRUE(lines_.empty());
  const std::string bytes = ReadHostFile("c/NOTHERE.DAT");
  ASSERT_EQ(bytes.size(), 6u + 16u * 10u);
  const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(*ReadU16(file, 0), 5);
  EXPECT_EQ(*ReadU16(file, 2), 10);
  EXPECT_EQ(*ReadU16(file, 4), 2);
  for (std::uint32_t k = 1; k <= 10; ++k) {
    ChunkMapEntry entry;
    ASSERT_TRUE(Unit().GetMapEntry(k, entry));
    EXPECT_EQ(entry.name, "    ");
    EXPECT_EQ(entry.number, 0);
    EXPECT_EQ(entry.size, 0u);
    EXPECT_EQ(entry.offset, 0u);
    EXPECT_EQ(file[MapEntryOffset(k) + kEntryReserved], 0);
  }
  // The empty entries can be found by their four blanks and number 0. Their offset 0 leads to
  // position 166, exactly the end of the file, so there is no message about the offset either.
  EXPECT_EQ(Read("    ", 0, 1), (std::vector<std::uint8_t>{0xEE}));  // an empty chunk is had, 0 bytes
}

TEST_F(ChunkFileTest, ChunkSizeAndOffsetChecks) {
  struct Case {
    const char* what;
    std::uint32_t size;
    std::uint32_t offset;
    std::size_t data_area;
    bool had;
    Lines lines;
  };
  // Offsets count from the start of the data area. Offset 60 in an area of 50 is reported, yet
  // reading 0 bytes there succeeds; 40 bytes from offset 20 would end at 60, so that chunk is lost
  // without a message. The sizes step over both limits: 65519 is silent, 65520 is reported but
  // loaded, 65536 is reported and refused. The last case breaks both checks and shows the order of
  // their messages.
  const std::vector<Case> cases = {
      {"offset behind the end", 4, 100, 50, false, {"Computed offset in LoadChunk is too large. 203"}},
      {"size 0 behind the end", 0, 60, 50, true, {"Computed offset in LoadChunk is too large. 203"}},
      {"offset at the end, size 0", 0, 50, 50, true, {}},
      {"chunk runs past the end", 40, 20, 50, false, {}},
      {"largest supported size", 65519, 0, 65519, true, {}},
      {"above the supported size", 65520, 0, 65520, true, {"Chunks larger than 64K not currently supported. 203"}},
      {"64K", 65536, 0, 65536, false, {"Chunks larger than 64K not currently supported. 203"}},
      {"huge, behind the end", 0xFFFFFFF0u, 0xFFFFFF00u, 10, false,
       {"Computed offset in LoadChunk is too large. 203", "Chunks larger than 64K not currently supported. 203"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ChunkMapEntry> map = {{"DATA", 6, c.size, c.offset}};
    // The map is given by hand because the sizes and offsets here need not agree with the data.
    WriteBytes("DATASET.DAT", BuildChunkFileBytes(map, Fill(c.data_area, 0x42)));
    lines_.clear();
    ASSERT_TRUE(Unit().Open("DATASET.DAT"));
    // Two bytes are enough as a destination, since the unit loads the whole chunk before it
    // copies.
    const auto bytes = Read("DATA", 6, 2);
    EXPECT_EQ(bytes.has_value(), c.had);
    EXPECT_EQ(lines_, c.lines);
    Unit().Close();
  }
}

TEST_F(ChunkFileTest, AMapEntryThatCannotBeReadEndsTheSearchWithNothing) {
  // Ten entries declared, the file ends inside entry 3: the match in entry 1 is not used.
  std::vector<std::uint8_t> bytes = BuildChunkFile(std::vector<Chunk>{{"USER", 1, {5}}});
  // Entry 3 starts at 16 * 3 - 10 = 38, so the file is cut to 46 bytes and keeps 8 of the 16 bytes
  // of that entry.
  bytes.resize(MapEntryOffset(3) + 8);
  WriteBytes("USERSET.DAT", bytes);
  ASSERT_TRUE(Unit().Open("USERSET.DAT"));
  ChunkMapEntry entry;
  EXPECT_TRUE(Unit().GetMapEntry(2, entry));
  EXPECT_FALSE(Unit().GetMapEntry(3, entry));
  EXPECT_EQ(Unit().FindChunk("USER", 1), std::nullopt);
  // A short read of an entry is silent; only an entry number outside the map is reported.
  EXPECT_TRUE(lines_.empty());
}

TEST_F(ChunkFileTest, MapEntryNumbersOutsideTheMapAreReported) {
  Write("USERSET.DAT", {}, WithEntryCount(3));
  ASSERT_TRUE(Unit().Open("USERSET.DAT"));
  ChunkMapEntry entry;
  EXPECT_FALSE(Unit().GetMapEntry(0, entry));
  EXPECT_TRUE(Unit().GetMapEntry(3, entry));
  EXPECT_FALSE(Unit().GetMapEntry(4, entry));
  // The two lines belong to entries 0 and 4. The 5 at their end is the unit's own message code,
  // not an entry number.
  EXPECT_EQ(lines_, (Lines{"Invalid map entry number in GetMapEntry 5", "Invalid map entry number in GetMapEntry 5"}));
}

TEST_F(ChunkFileTest, ShortHeadersAreReportedWordByWord) {
  struct Case {
    std::vector<std::uint8_t> file;
    Lines lines;
    std::uint16_t version, count;
    std::uint8_t chunk6_mark;
  };
  // Code 100 stands for a short read. In the file 5, 0, 3 the version is whole, the count gets
  // only its low byte and becomes 3 with a message, and the third word finds nothing and gives the
  // second message. The empty file reads as version 0 and therefore sets the chunk-6 mark.
  const std::vector<Case> cases = {
      {{},
       {"In ReadChunkHeader failed to BlockRead 100", "In ReadChunkHeader failed to BlockRead 2 100",
        "In ReadChunkHeader failed to BlockRead 2 100"},
       0, 0, 1},
      {{5, 0, 3},
       {"In ReadChunkHeader failed to BlockRead 2 100", "In ReadChunkHeader failed to BlockRead 2 100"},
       5, 3, 0},
      {{6, 0, 0, 0, 2}, {"In ReadChunkHeader failed to BlockRead 2 100"}, 6, 0, 0},
      {{5, 0, 0, 0, 2, 0}, {}, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.size());
    WriteBytes("USERSET.DAT", c.file);
    lines_.clear();
    // Reset by hand, because the unit does not take back a mark set by an earlier case.
    area_[0] = 0;
    EXPECT_TRUE(Unit().Open("USERSET.DAT"));  // the header read reports and goes on
    EXPECT_EQ(lines_, c.lines);
    EXPECT_EQ(Unit().version(), c.version);
    EXPECT_EQ(Unit().entry_count(), c.count);
    EXPECT_EQ(area_[0], c.chunk6_mark);
    // With a count of 0 the search has no entry to look at; with the count of 3 the file ends
    // before the map, so reading entry 1 fails.
    EXPECT_FALSE(Unit().ReadChunk("USER", 1, area_));  // nothing to find
    Unit().Close();
  }
}

TEST_F(ChunkFileTest, OperationsOnAClosedFileAreReported) {
  EXPECT_FALSE(Unit().ReadChunkHeader());
  EXPECT_FALSE(Unit().WriteChunkHeader());
  // Closing with no file open succeeds and adds no line, unlike the two calls above.
  EXPECT_TRUE(Unit().Close());
  EXPECT_EQ(lines_, (Lines{"Trying to ReadChunkHeader with file closed. 5",
                           "Trying to WriteChunkHeader with file closed. 5"}));
}

TEST_F(ChunkFileTest, OpeningWhileAFileIsOpenIsReportedAndTheOldFileClosed) {
  Write("USERSET.DAT", {{"USER", 1, {1}}});
  Write("DATASET.DAT", {{"DATA", 1, {2}}});
  ASSERT_TRUE(Unit().Open("USERSET.DAT"));
  ASSERT_TRUE(Unit().Open("DATASET.DAT"));
  EXPECT_EQ(lines_, (Lines{"A chunk file is already open, multiple files not supported. 5"}));
  EXPECT_EQ(Read("DATA", 1, 1), (std::vector<std::uint8_t>{2}));
  // This chunk is in the first file only, so not finding it shows that lookups now go to the
  // second.
  EXPECT_EQ(Read("USER", 1, 1), std::nullopt);
}

TEST_F(ChunkFileTest, WritingTheHeaderOfAFileOpenForReadingIsReported) {
  Write("USERSET.DAT", {});
  ASSERT_TRUE(Unit().Open("USERSET.DAT"));
  // True although no word was written: the result tells only that a file was open. The 5 in these
  // lines is the DOS error for access denied, raised by each write, while the seek before them
  // works.
  EXPECT_TRUE(Unit().WriteChunkHeader());
  EXPECT_EQ(lines_, (Lines{"In WriteChunkHeader failed to BlockWrite 5", "In WriteChunkHeader failed to BlockWrite 2 5",
                           "In WriteChunkHeader failed to BlockWrite 3 5"}));
}

TEST_F(ChunkFileTest, FailuresOfTheDiskAreReportedWithTheirDosError) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string name;
    bool opened;
    Lines lines;
  };
  // The failed create gives 150, and without an open file the header's seek, its three writes and
  // the ten map writes each fail with 6, the DOS error for an invalid handle. The reopening then
  // finds no file, which is error 2.
  Lines create_on_write_protected = {"Unable to create file. 150", "In WriteChunkHeader failed to seek 6",
                                     "In WriteChunkHeader failed to BlockWrite 6",
                                     "In WriteChunkHeader failed to BlockWrite 2 6",
                                     "In WriteChunkHeader failed to BlockWrite 3 6"};
  for (int k = 0; k < 10; ++k) create_on_write_protected.push_back("error in CreateChunkFile 6");
  create_on_write_protected.push_back("In CreateChunkFile unable to reset 2");

  const std::vector<Case> cases = {
      {"a directory", [this] { MakeHostFile("c/SUB/x", ""); }, "SUB", false,
       {"In OpenChunkFile unable to reset 5"}},
      {"a missing directory", [] {}, "NODIR\\USERSET.DAT", false,
       {"In OpenChunkFile unable to reset 3"}},
      {"a write-protected disk", [] { dos::SetDriveFaults('C', dos::DriveFaults::WriteProtected()); },
       "NEW.DAT", false, create_on_write_protected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    lines_.clear();
    EXPECT_EQ(Unit().Open(c.name), c.opened);
    EXPECT_TRUE(Unit().is_open());  // counts as open, so that the next open says so
    EXPECT_EQ(lines_, c.lines);
    Unit().Close();
    dos::ClearDriveFaults('C');
  }
}

TEST_F(ChunkFileTest, ADriveThatStopsAnsweringFailsTheReads) {
  Write("USERSET.DAT", {{"USER", 1, {1, 2}}});
  dos::SetDriveFaults('C', dos::DriveFaults{});  // files opened now see later faults
  ASSERT_TRUE(Unit().Open("USERSET.DAT"));
  dos::SetDriveFaults('C', dos::DriveFaults::NotReady());
  // The header read returns true even though each word failed with 152, drive not ready.
  EXPECT_TRUE(Unit().ReadChunkHeader());
  EXPECT_EQ(lines_, (Lines{"In ReadChunkHeader failed to BlockRead 152", "In ReadChunkHeader failed to BlockRead 2 152",
                           "In ReadChunkHeader failed to BlockRead 2 152"}));
  // The failed reads replaced the count from the opening with 0, so a lookup after this finds
  // nothing.
  EXPECT_EQ(Unit().entry_count(), 0);
}

TEST_F(ChunkFileTest, AFileThatFailedToOpenFailsItsSeeks) {
  MakeHostFile("c/SUB/x", "");
  EXPECT_FALSE(Unit().Open("SUB"));
  EXPECT_TRUE(Unit().ReadChunkHeader());
  EXPECT_EQ(lines_, (Lines{"In OpenChunkFile unable to reset 5", "In ReadChunkHeader failed to seek 6",
                           "In ReadChunkHeader failed to BlockRead 6", "In ReadChunkHeader failed to BlockRead 2 6",
                           "In ReadChunkHeader failed to BlockRead 2 6"}));
  lines_.clear();
  // No header word could be read, so the count is 0 and the search ends without touching the file
  // or adding a message.
  EXPECT_EQ(Unit().FindChunk("USER", 1), std::nullopt);
  EXPECT_TRUE(lines_.empty());
  // The next open says a file is still open, then goes on.
  Write("USERSET.DAT", {{"USER", 1, {1}}});
  EXPECT_TRUE(Unit().Open("USERSET.DAT"));
  EXPECT_EQ(lines_, (Lines{"A chunk file is already open, multiple files not supported. 5"}));
}

TEST_F(ChunkFileTest, ABadByteInAChunkLosesThatChunkOnly) {
  Write("USERSET.DAT", {{"USER", 1, {1, 2}}, {"USER", 2, {3, 4}}});
  // The data area starts at 6 + 16 * 10 = 166, so the bad byte is at 167, inside the first chunk.
  // The fault is set before the file is opened, and the header and the map lie in front of it.
  dos::SetDriveFaults('C', dos::DriveFaults::BadByte(static_cast<std::uint32_t>(DataAreaOffset(10)) + 1));
  ASSERT_TRUE(Unit().Open("USERSET.DAT"));
  EXPECT_EQ(Read("USER", 1, 2), std::nullopt);
  // The second chunk is read after the failed one, which shows that a failed read does not disturb
  // the next lookup.
  EXPECT_EQ(Read("USER", 2, 2), (std::vector<std::uint8_t>{3, 4}));
  EXPECT_TRUE(lines_.empty());
}

TEST_F(ChunkFileTest, ANameThatCannotBeAssignedIsReported) {
  // The result is left unchecked; the test looks only at the first message, where nothing stands
  // between "name=" and the blank before the code.
  Unit().Open("");
  ASSERT_FALSE(lines_.empty());
  EXPECT_EQ(lines_[0], "In OpenChunkFile name= 3");
}

}  // namespace
}  // namespace kirva::conversion
