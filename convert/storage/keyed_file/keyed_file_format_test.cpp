// The bytes on disk: data header and slots, the deleted-record chain, index headers and rows,
// the open checks, the in-use flag, file names and the journal.
#include "convert/storage/keyed_file/keyed_file_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/storage/keyed_file/keyed_file_test_support.h"
#include "convert/storage/keyed_file/structure_checker.h"

namespace kirva {
namespace {

using testing_support::KeyedFileTest;
using testing_support::Pairs;
using testing_support::Record;

// One name can carry two paths split by a semicolon: the IDX extension takes the second, DAT and
// MSG take the first. Blanks around the chosen part go and an old extension is replaced, but a dot
// inside a directory name such as V1.DIR is left alone.
TEST(KeyedFileNames, ExtensionsAndTheDataIndexForm) {
  struct Case { const char* name; const char* extension; const char* expected; };
  for (const Case& c : {Case{"KIRVA_1", "DAT", "KIRVA_1.DAT"},
                        Case{"C:\\DATA\\KIRVA_1.OLD", "IDX", "C:\\DATA\\KIRVA_1.IDX"},
                        Case{"C:\\V1.DIR\\MEM_ADD", "DIA", "C:\\V1.DIR\\MEM_ADD.DIA"},
                        Case{"KIRVA_1.", "SAV", "KIRVA_1.SAV"},
                        Case{" DATA ; IDX\\OTHER ", "DAT", "DATA.DAT"},
                        Case{" DATA ; IDX\\OTHER ", "IDX", "IDX\\OTHER.IDX"},
                        Case{"DATA;OTHER", "MSG", "DATA.MSG"}}) {
    EXPECT_EQ(KfFileName(c.name, c.extension), c.expected) << c.name;
  }
  // The name is cut to 64 characters before the extension goes on, so the result has 68 and the
  // extension survives.
  std::string longName(70, 'A');
  EXPECT_EQ(KfFileName(longName, "DAT"), std::string(64, 'A') + ".DAT");
}

TEST(KeyedFileLayout, PageSizesAndTheirKeyLengths) {
  // A page is 6 bytes plus 62 entries of key length + 9 bytes: 6 + 62 * 41 = 2548 for length 32, 6
  // + 62 * 10 = 626 for length 1.
  EXPECT_EQ(keyed::PageSize(32), 2548);
  EXPECT_EQ(keyed::PageSize(1), 626);
  struct Case { int32_t pageSize; int keyLength; uint16_t error; };
  // The key length is worked back from the page size. 700 - 6 = 694 is no multiple of 62, so no
  // length fits; entries of 49 and 9 bytes divide evenly but give lengths 40 and 0, outside 1 to
  // 32.
  for (Case c : {Case{626, 1, 0}, Case{2548, 32, 0}, Case{700, 0, kKfPageSizeNoKeyLength},
                 Case{6 + 62 * 49, 0, kKfPageSizeKeyLengthRange},
                 Case{6 + 62 * 9, 0, kKfPageSizeKeyLengthRange}, Case{0, 0, kKfPageSizeNoKeyLength}}) {
    auto result = keyed::KeyLengthOfPageSize(c.pageSize);
    EXPECT_EQ(result.error, c.error) << c.pageSize;
    EXPECT_EQ(result.keyLength, c.keyLength) << c.pageSize;
  }
}

TEST_F(KeyedFileTest, CreateWritesTheHeadersAndNothingElse) {
  // 21 is the shortest record length allowed: exactly the data header, which takes slot 0.
  Create("NOIDX", 21, {});
  std::vector<uint8_t> expected(21, 0);
  WriteI32(expected, 0, -1);   // free head
  WriteI32(expected, 12, 21);  // record length
  EXPECT_EQ(Bytes("NOIDX.DAT"), expected);
  EXPECT_FALSE(Exists("NOIDX.IDX"));

  Create("TWO", 100, {{32, false}, {1, true}});
  std::vector<uint8_t> data = Bytes("TWO.DAT");
  ASSERT_EQ(data.size(), 100u);
  EXPECT_EQ(Long(data, 16), 2);
  std::vector<uint8_t> index = Bytes("TWO.IDX");
  // Row 0 has one page-sized slot per index with that index's header at its front, so the second
  // header starts at 2548.
  ASSERT_EQ(index.size(), 2548u + 626u);  // row 0 only
  std::vector<uint8_t> header(26, 0);
  WriteI32(header, 0, -1);
  // The header stores the page size and no key length; opening the file derives the one from the
  // other.
  WriteI32(header, 12, 2548);
  EXPECT_EQ(std::vector<uint8_t>(index.begin(), index.begin() + 26), header);
  WriteI32(header, 12, 626);
  // Byte 20 marks the index that allows duplicate keys.
  header[20] = 1;
  EXPECT_EQ(std::vector<uint8_t>(index.begin() + 2548, index.begin() + 2548 + 26), header);
}

TEST_F(KeyedFileTest, CreateRefusesBadArguments) {
  auto pairs = Pairs({{4, false}});
  KfCreate(Name("A"), 20, 1, pairs);
  EXPECT_EQ(KfErrorCode(), kKfRecordTooShort);
  KfCreate(Name("A"), 21, 101, pairs);
  EXPECT_EQ(KfErrorCode(), kKfTooManyIndexes);
  std::array<uint8_t, 200> hundred{};
  // Each index takes two bytes, the key length first; the second stays 0.
  for (int i = 0; i < 100; ++i) hundred[static_cast<size_t>(2 * i)] = 1;
  KfCreate(Name("A"), 21, 100, hundred);
  EXPECT_TRUE(KfOk());
  EXPECT_EQ(Bytes("A.IDX").size(), 100u * 626u);
  // Both lengths lie just outside 1 to 32. The bad pair comes second, so every pair has to be
  // checked before a file is made, or half of B would be left behind.
  for (int length : {0, 33}) {
    auto bad = Pairs({{4, false}, {length, false}});
    KfCreate(Name("B"), 30, 2, bad);
    EXPECT_EQ(KfErrorCode(), kKfBadKeyLength);
    EXPECT_FALSE(Exists("B.DAT"));
    EXPECT_FALSE(Exists("B.IDX"));
  }
}

TEST_F(KeyedFileTest, DeletedRecordsAreReusedLastInFirstOut) {
  Create("F", 24, {});
  KfFileBlock block = Open("F");
  int32_t n = 0;
  // Each record is filled with its own number, so leftover bytes show which record they came from.
  for (int i = 1; i <= 10; ++i) KfInsertRecord(block, n, Record(24, static_cast<uint8_t>(i)));
  KfRemoveRecord(block, 5);
  KfRemoveRecord(block, 9);
  KfFlush(block);
  std::vector<uint8_t> data = Bytes("F.DAT");
  EXPECT_EQ(Long(data, 0), 9);       // free head
  EXPECT_EQ(Long(data, 4), 2);       // free count
  EXPECT_EQ(Long(data, 8), 10);      // allocated
  // The first four bytes of a free slot hold the next free record number, -1 at the end of the
  // chain. Slot n starts at n * 24 because the header fills slot 0.
  EXPECT_EQ(Long(data, 9 * 24), 5);  // slot 9 links to 5
  EXPECT_EQ(Long(data, 5 * 24), -1);
  EXPECT_EQ(data[5 * 24 + 4], 5);  // a deleted record keeps its other bytes
  EXPECT_EQ(KfCountRecords(block), 8);
  // Two adds use up the chain 9, 5; the third finds it empty and extends the file from 10 records
  // to 11.
  KfInsertRecord(block, n, Record(24, 0xEE));
  EXPECT_EQ(n, 9);
  KfInsertRecord(block, n, Record(24, 0xEE));
  EXPECT_EQ(n, 5);
  KfInsertRecord(block, n, Record(24, 0xEE));
  EXPECT_EQ(n, 11);
  Close(block);
  data = Bytes("F.DAT");
  EXPECT_EQ(data.size(), 12u * 24u);
  EXPECT_EQ(Long(data, 0), -1);
  EXPECT_EQ(Long(data, 4), 0);
  EXPECT_EQ(Long(data, 8), 11);
  // A reused slot must not keep its old link to 5.
  EXPECT_EQ(Long(data, 9 * 24), 0);
}

TEST_F(KeyedFileTest, TheIndexFileIsWholeRowsOfTheLargestIndex) {
  Create("F", 30, {{1, false}, {20, false}});
  KfFileBlock block = Open("F");
  KfInsertKey(block, 2, 1, "A");
  // Index 1 (626-byte pages) grows to page 3: a root over two leaves.
  for (int i = 0; i < 63; ++i) KfInsertKey(block, 1, i + 1, std::string(1, static_cast<char>(i + 1)));
  Close(block);
  std::vector<uint8_t> index = Bytes("F.IDX");
  // Page n of both indexes lies in row n, so a row is 626 + 1804 = 2430 bytes. The header row and
  // pages 1 to 3 make 9720, with index 2's room in rows 2 and 3 unused.
  int64_t row = 626 + 6 + 62 * 29;
  EXPECT_EQ(static_cast<int64_t>(index.size()), 4 * row);
  EXPECT_EQ(Long(index, 8), 3);        // index 1: pages allocated
  EXPECT_EQ(Long(index, 16), 3);       // its root is the page made last
  EXPECT_EQ(Long(index, 626 + 8), 1);  // index 2: one page
  EXPECT_EQ(Long(index, 626 + 22), 1);
}

TEST_F(KeyedFileTest, OpenChecksTheHeaders) {
  Create("F", 30, {{4, false}, {8, false}});
  const uint32_t second = 6 + 62 * 13;  // B(2): after index 1's 812-byte page
  struct Case { const char* what; std::string file; uint32_t offset; int32_t value; uint16_t error; };
  // Codes are shared between faults: a record length too short for the header is reported like too
  // many indexes, and a root beyond the allocated pages as a file in use.
  for (const Case& c : {Case{"page size 700", "F.IDX", second + 12, 700, kKfPageSizeNoKeyLength},
                        Case{"key length 40", "F.IDX", 12, 6 + 62 * 49, kKfPageSizeKeyLengthRange},
                        Case{"101 indexes", "F.DAT", 16, 101, kKfHeaderTooManyIndexes},
                        Case{"root beyond the pages", "F.IDX", 16, 5, kKfInUse},
                        Case{"record length 3", "F.DAT", 12, 3, kKfHeaderTooManyIndexes}}) {
    // Fresh files each round keep the poked value the only damage.
    Create("F", 30, {{4, false}, {8, false}});
    PokeLong(c.file, c.offset, c.value);
    KfFileBlock block = nullptr;
    KfOpen(block, Name("F"), false, false, false, false);
    EXPECT_EQ(KfErrorCode(), c.error) << c.what;
    EXPECT_EQ(block, nullptr);
  }
  Create("F", 30, {{4, false}, {8, false}});
  std::vector<uint8_t> whole = Bytes("F.IDX");
  // Header 2 starts at 812 and needs 26 bytes, of which 18 remain.
  WriteFile("F.IDX", std::vector<uint8_t>(whole.begin(), whole.begin() + 830));  // cut in header 2
  KfFileBlock cut = nullptr;
  KfOpen(cut, Name("F"), false, false, false, false);
  EXPECT_EQ(KfErrorCode(), kKfInUse);
  Create("F", 30, {{4, false}});
  // The data header still counts one index, so its absence is reported as in use, unlike a missing
  // data file.
  std::filesystem::remove(dir_ + "/F.IDX");
  KfFileBlock block = nullptr;
  KfOpen(block, Name("F"), false, false, false, false);
  EXPECT_EQ(KfErrorCode(), kKfInUse);
  KfOpen(block, Name("NONE"), false, false, false, false);
  EXPECT_EQ(KfErrorCode(), kKfFileNotFound);
}

TEST_F(KeyedFileTest, TheInUseFlagMarksUnwrittenChanges) {
  Create("F", 30, {{4, false}});
  KfFileBlock block = Open("F");
  int32_t n = 0;
  KfInsertRecord(block, n, Record(30, 7));
  // The flag is on disk before the flush, so a file abandoned with changes pending can be
  // recognised at the next open.
  EXPECT_EQ(Bytes("F.DAT")[20], 1);
  KfFlush(block);
  EXPECT_EQ(Bytes("F.DAT")[20], 0);
  KfWriteRecord(block, n, Record(30, 8));  // overwriting in place does not set it
  EXPECT_EQ(Bytes("F.DAT")[20], 0);
  // The flag in the data header covers the index file too.
  KfInsertKey(block, 1, n, "KEY");
  EXPECT_EQ(Bytes("F.DAT")[20], 1);
  std::vector<uint8_t> before = Bytes("F.DAT");
  std::vector<uint8_t> indexBefore = Bytes("F.IDX");

  // Another open sees the flag and refuses, touching nothing.
  KfFileBlock second = nullptr;
  KfOpen(second, Name("F"), true, false, false, false);
  EXPECT_EQ(KfErrorCode(), kKfInUse);
  EXPECT_EQ(Bytes("F.DAT"), before);
  EXPECT_EQ(Bytes("F.IDX"), indexBefore);
  Close(block);
  EXPECT_EQ(Bytes("F.DAT")[20], 0);
}

TEST_F(KeyedFileTest, AReadOnlyFileReadsButDoesNotChange) {
  Create("F", 30, {{4, false}});
  KfFileBlock block = Open("F");
  int32_t n = 0;
  KfInsertRecord(block, n, Record(30, 7));
  KfInsertKey(block, 1, n, "KEY");
  Close(block);
  KfOpen(block, Name("F"), false, true, true, false);  // the second flag forces read-only
  ASSERT_TRUE(KfOk());
  KfFindExact(block, 1, n, "KEY");
  EXPECT_EQ(n, 1);
  KfInsertRecord(block, n, Record(30, 7));
  EXPECT_EQ(KfErrorCode(), kKfReadOnlyDosError);
  Close(block);
  // The journal flag was passed as well, but a read-only open makes no journal.
  EXPECT_FALSE(Exists("F.DIA"));
}

// Journal records, as the engine writes them.
std::vector<uint8_t> HeaderRecord(int index, const std::vector<uint8_t>& header, int32_t v) {
  // Layout: tag 1000, index number (0 for the data file), 26 bytes of header image, then a 4-byte
  // value. A data header has 21 bytes, so the rest of its image stays zero.
  std::vector<uint8_t> record(34, 0);
  WriteU16(record, 0, 1000);
  WriteU16(record, 2, static_cast<uint16_t>(index));
  std::copy(header.begin(), header.begin() + std::min<size_t>(26, header.size()),
            record.begin() + 4);
  WriteI32(record, 30, v);
  return record;
}

TEST_F(KeyedFileTest, AJournalThatEndsAfterOneRecordReplaysIt) {
  Create("F", 30, {{4, false}});
  KfFileBlock block = Open("F");
  int32_t n = 0;
  for (int i = 0; i < 3; ++i) KfInsertRecord(block, n, Record(30, 1));
  KfRemoveRecord(block, 2);
  Close(block);
  std::vector<uint8_t> data = Bytes("F.DAT");
  std::vector<uint8_t> header(data.begin(), data.begin() + 21);  // head 2, count 1, allocated 3

  // Record 2 was taken from the chain by an add that never finished: its header image says so.
  std::vector<uint8_t> journal{0x5A};
  // The value -1 is slot 2's old link, which replay must put back along with the header. Records
  // start after the journal's first byte, whose value does not matter here.
  auto record = HeaderRecord(0, header, -1);
  journal.insert(journal.end(), record.begin(), record.end());
  WriteFile("F.DIA", journal);
  PokeLong("F.DAT", 0, -1);  // the add had taken slot 2 ...
  PokeLong("F.DAT", 4, 0);
  PokeLong("F.DAT", 2 * 30, 0);  // ... and written it

  block = Open("F");
  EXPECT_FALSE(Exists("F.DIA"));  // replayed, then deleted: no journal mode
  data = Bytes("F.DAT");
  EXPECT_EQ(Long(data, 0), 2);
  EXPECT_EQ(Long(data, 4), 1);
  EXPECT_EQ(Long(data, 2 * 30), -1);  // the slot is back on its chain
  // Getting number 2 proves that the restored chain can be used, not just that its bytes match.
  KfInsertRecord(block, n, Record(30, 1));
  EXPECT_EQ(n, 2);
  Close(block);
}

TEST_F(KeyedFileTest, JournalReplayStopsAtTheEndMarkAndFailsOnOtherTags) {
  Create("F", 30, {});
  std::vector<uint8_t> data = Bytes("F.DAT");
  std::vector<uint8_t> header(data.begin(), data.begin() + 21);
  std::vector<uint8_t> changed = header;
  // If this image were ever applied, the allocated count would read 77 instead of 0.
  WriteI32(changed, 8, 77);
  struct Case { const char* what; std::vector<uint8_t> journal; uint16_t error; int32_t allocated; };
  auto end = std::vector<uint8_t>{0xD0, 0x07};  // 2000
  std::vector<uint8_t> stopped{0};
  // The mark stands before a complete record, so a count of 0 shows that reading stopped there.
  stopped.insert(stopped.end(), end.begin(), end.end());
  auto rec = HeaderRecord(0, changed, -2);
  stopped.insert(stopped.end(), rec.begin(), rec.end());
  std::vector<uint8_t> badTag{0, 0x63, 0x00};
  std::vector<uint8_t> truncated{0};
  truncated.insert(truncated.end(), rec.begin(), rec.begin() + 20);
  for (const Case& c : {Case{"one byte: empty", {0}, 0, 0},
                        Case{"end mark first", stopped, 0, 0},
                        Case{"tag 99", badTag, kKfReplayFailed, 0},
                        Case{"a record cut short is the end", truncated, 0, 0}}) {
    Create("F", 30, {});
    WriteFile("F.DIA", c.journal);
    KfFileBlock block = nullptr;
    KfOpen(block, Name("F"), false, false, false, false);
    EXPECT_EQ(KfErrorCode(), c.error) << c.what;
    if (block != nullptr) {
      EXPECT_EQ(KfAllocatedRecords(block), c.allocated) << c.what;
      KfClose(block);
    }
  }
  // A leftover journal cannot be replayed on a read-only file.
  Create("F", 30, {});
  std::vector<uint8_t> pending{0};
  // A whole record is pending, and replaying it would mean writing to the data file.
  pending.insert(pending.end(), rec.begin(), rec.end());
  WriteFile("F.DIA", pending);
  KfFileBlock block = nullptr;
  KfOpen(block, Name("F"), true, false, false, false);
  EXPECT_EQ(KfErrorCode(), kKfReplayReadOnly);
}

TEST_F(KeyedFileTest, JournalModeWritesEachChangeOutAtOnce) {
  Create("F", 30, {{4, false}});
  KfFileBlock block = nullptr;
  KfOpen(block, Name("F"), false, false, true, false);
  ASSERT_TRUE(KfOk());
  // The single leading byte is an empty journal; the file must be back to this size after each
  // change.
  EXPECT_EQ(Bytes("F.DIA").size(), 1u);
  int32_t n = 0;
  for (int i = 0; i < 100; ++i) {
    KfInsertRecord(block, n, Record(30, 1));
    KfInsertKey(block, 1, n, "K" + std::to_string(100 + i));
    ASSERT_TRUE(KfOk()) << KfErrorCode();
  }
  // Record 7 was added with i = 6, hence K106.
  KfRemoveKey(block, 1, 7, "K106");
  KfRemoveRecord(block, 7);
  ASSERT_TRUE(KfOk()) << KfErrorCode();
  // The files are complete after every change, the flag stays clear, the journal is empty.
  EXPECT_EQ(Bytes("F.DAT")[20], 0);
  EXPECT_EQ(Bytes("F.DIA").size(), 1u);
  // The block is still open, so this passes only if no change is waiting for the close.
  auto structure = CheckKeyedFileStructure(Name("F"));
  EXPECT_TRUE(structure.ok()) << structure.problems.front();
  EXPECT_EQ(structure.liveRecords, 99);
  Close(block);
  EXPECT_EQ(Bytes("F.DIA").size(), 1u);
}

TEST_F(KeyedFileTest, JournalModeUndoesAChangeThatFailsHalfWay) {
  // Data and journal on K:, the index on L:. K: fills right after the journal records of the
  // next key insertion, so the index pages change and then the data header cannot be written.
  KfCreate("K:\\F;L:\\G", 30, 1, testing_support::Pairs({{4, false}}));
  ASSERT_TRUE(KfOk());
  KfFileBlock block = nullptr;
  KfOpen(block, "K:\\F;L:\\G", false, false, true, false);
  // This entry gives the index a root page, whose before-image the failing insertion must then
  // journal.
  KfInsertKey(block, 1, 1, "AAAA");
  ASSERT_TRUE(KfOk());
  KfClose(block);
  std::vector<uint8_t> indexBefore = Bytes("L", "G.IDX");

  dos::DriveFaults faults;
  // 34 + 27 = 61 bytes. The budget depends on the journal layout: a smaller one fails before the
  // index pages change, a larger one may let the data header through, and the undo is no longer
  // tested.
  faults.full_after_bytes = 34 + (1 * 13 + 14);  // the index header and the root's before-image
  dos::SetDriveFaults(testing_support::kDrive, faults);
  KfOpen(block, "K:\\F;L:\\G", false, false, true, false);
  ASSERT_TRUE(KfOk());
  KfInsertKey(block, 1, 2, "BBBB");
  EXPECT_EQ(KfErrorCode(), kKfUndoneKeyAdd);
  EXPECT_EQ(KfErrorClass(), 3);
  // The open block's own count must be rolled back too, not only the bytes on disk.
  EXPECT_EQ(KfCountKeys(block, 1), 1);
  // On an index without duplicates KfHasEntry ignores the record number, so 0 simply asks for the
  // key.
  EXPECT_FALSE(KfHasEntry(block, 1, 0, "BBBB"));
  // The drive gets its room back first, so that the close cannot fail for lack of it.
  dos::ClearDriveFaults(testing_support::kDrive);
  KfClose(block);
  // The header and the used part of the root are as before; the rest of a page slot is not read.
  std::vector<uint8_t> index = Bytes("L", "G.IDX");
  const size_t used = 812 + 6 + 13;  // row 0 and page 1 with one entry of a 4-byte key
  ASSERT_GE(index.size(), used);
  EXPECT_EQ(std::vector<uint8_t>(index.begin(), index.begin() + used),
            std::vector<uint8_t>(indexBefore.begin(), indexBefore.begin() + used));
}

}  // namespace
}  // namespace kirva
