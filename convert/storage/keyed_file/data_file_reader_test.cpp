/*
 * Tests the reader against a file that the engine itself wrote, and against a missing file and an
 * all-zero header. The first test builds three records, deletes one and removes the index file, so
 * that the reader has only the data file to go by.
 */
#include "convert/storage/keyed_file/data_file_reader.h"

#include <filesystem>

#include "convert/storage/keyed_file/keyed_file_test_support.h"

namespace kirva::testing_support {
namespace {

class DataFileReaderTest : public KeyedFileTest {};

TEST_F(DataFileReaderTest, ReadsTheSlotsOfADataFileWithoutItsIndexFile) {
  KfCreate(Name("PEOPLE"), 40, 1, Pairs({{4, false}}));
  ASSERT_TRUE(KfOk());
  KfFileBlock block = nullptr;
  KfOpen(block, Name("PEOPLE"), false, false, false, false);
  ASSERT_TRUE(KfOk());
  // Each record is filled with its own number, so a read from the wrong slot would show in the
  // comparison.
  for (uint8_t fill : {1, 2, 3}) {
    int32_t number = 0;
    KfInsertRecord(block, number, Record(40, fill));
    ASSERT_TRUE(KfOk());
  }
  KfRemoveRecord(block, 2);
  KfClose(block);
  std::filesystem::remove(dir_ + "/PEOPLE.IDX");

  DataFileReader reader;
  ASSERT_TRUE(reader.Open(Name("PEOPLE")));
  EXPECT_EQ(reader.record_length(), 40);
  // Still 3 after the removal: a deleted slot keeps its place and stays readable.
  EXPECT_EQ(reader.allocated(), 3);
  EXPECT_EQ(reader.index_count(), 1);
  EXPECT_FALSE(reader.in_use());
  std::vector<uint8_t> slot(40);
  ASSERT_TRUE(reader.Read(3, slot));
  EXPECT_EQ(slot, Record(40, 3));
  ASSERT_TRUE(reader.Read(2, slot));
  EXPECT_NE(ReadI32(slot, 0), 0);  // a deleted slot: its link, as it lies in the file
  EXPECT_FALSE(reader.Read(0, slot));
  EXPECT_FALSE(reader.Read(4, slot));
  // One byte less than the record length must be refused, not filled in part.
  std::vector<uint8_t> short_buffer(39);
  EXPECT_FALSE(reader.Read(1, short_buffer));
}

TEST_F(DataFileReaderTest, RefusesAMissingFileAndAHeaderThatDescribesNoSlots) {
  DataFileReader reader;
  EXPECT_FALSE(reader.Open(Name("NONE")));
  EXPECT_EQ(reader.error(), dos::kFileNotFound);
  dos::DosResult<dos::Handle> file = dos::CreateFile(Name("BAD.DAT"));
  ASSERT_TRUE(file.ok());
  std::array<uint8_t, 21> header{};  // record length 0
  ASSERT_TRUE(dos::WriteFile(file.value, header).ok());
  dos::CloseFile(file.value);
  EXPECT_FALSE(reader.Open(Name("BAD")));
  // The second Open replaces the file-not-found error left by the first, since opening itself
  // succeeded this time.
  EXPECT_EQ(reader.error(), dos::kOk);
  EXPECT_FALSE(reader.Read(1, std::span<uint8_t>()));
}

}  // namespace
}  // namespace kirva::testing_support
