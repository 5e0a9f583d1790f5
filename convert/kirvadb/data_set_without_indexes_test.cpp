// A data set left as its four data files (as kirvacnv leaves it): the check, the dump and the
// rebuild of kirvadb.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "convert/kirvadb/data_set_check.h"
#include "convert/kirvadb/data_set_dump.h"
#include "convert/kirvadb/data_set_rebuild.h"
#include "convert/kirvadb/sample_data_set.h"
#include "convert/storage/data_set/data_set_test_support.h"

namespace kirva::storage::testing {
namespace {

// The fixture leaves the engine stopped between steps, because the tests mix two kinds of calls:
// opening or rebuilding a data set, which starts and stops the engine itself, and the check and
// the dump, which need it running. Check() and Dump() therefore start and stop it around a single
// call.
class DataSetWithoutIndexesTest : public DataSetTest {
 protected:
  void MakeSample() {
    DataSet& ds = Open();
    ASSERT_TRUE(GenerateSampleDataSet(ds, SampleOptions{.seed = 5, .members = 30, .sundays = 3}).ok);
    Close();
  }
  void RemoveIndexFiles() {
    for (int file = 1; file <= kDataSetFileCount; ++file) {
      std::filesystem::remove(root_ + "/KIRVA_" + std::to_string(file) + ".IDX");
    }
  }
  DataSetCheck Check() {
    KfStartup(0, false);
    DataSetCheck check = CheckDataSet("");
    KfShutdown();
    return check;
  }
  std::string Dump() {
    KfStartup(0, false);
    std::ostringstream out;
    std::string error;
    // EXPECT and not ASSERT: the function has to go on to KfShutdown() after a failure, or the
    // engine would still be running at the next step.
    EXPECT_TRUE(DumpDataSet("", std::nullopt, out, error)) << error;
    KfShutdown();
    return out.str();
  }
  static std::string Joined(const DataSetCheck& check) {
    std::string text;
    for (const std::string& line : check.lines) text += line + "\n";
    return text;
  }
  // Appends a copy of record `number`'s slot at the end of KIRVA_n.DAT and counts it in the header.
  void DuplicateSlot(int file, std::int32_t number) {
    std::string name = "KIRVA_" + std::to_string(file) + ".DAT";
    std::vector<std::uint8_t> bytes = Bytes(name);
    std::size_t length = FileInfo(file).record_length;
    // Slot n begins at n * record_length. The slot is copied into a vector of its own because
    // inserting a vector's own range into itself is not allowed.
    std::vector<std::uint8_t> slot(bytes.begin() + static_cast<std::ptrdiff_t>(number * length),
                                   bytes.begin() + static_cast<std::ptrdiff_t>((number + 1) * length));
    bytes.insert(bytes.end(), slot.begin(), slot.end());
    // Slot 0 holds the header and is not counted: with 100-byte slots, a file grown to 600 bytes
    // has 6 slots and an allocated count of 5.
    std::int32_t allocated = static_cast<std::int32_t>(bytes.size() / length) - 1;
    // The count is stored at offset 8 with the lowest byte first, so 300 (hex 12C) is written as
    // 2C 01 00 00.
    for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<std::uint8_t>(allocated >> (8 * i));
    std::ofstream out(Host(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(DataSetWithoutIndexesTest, CheckPassesAndSaysTheIndexesAreBuiltAtTheNextOpen) {
  MakeSample();
  std::string with_indexes = Dump();
  RemoveIndexFiles();
  DataSetCheck check = Check();
  EXPECT_TRUE(check.ok) << Joined(check);
  EXPECT_EQ(check.files_without_indexes, 4);
  EXPECT_NE(Joined(check).find("KIRVA_3 indexes: absent; they are built when the data set is next opened"),
            std::string::npos);
  // The dump reads the same records from the data files alone.
  EXPECT_EQ(Dump(), with_indexes);
}

TEST_F(DataSetWithoutIndexesTest, CheckFindsDamageAndKeysTheRebuildWouldDrop) {
  MakeSample();
  RemoveIndexFiles();
  DuplicateSlot(3, 1);  // a second record with the same ID: the rebuild would take it out
  DataSetCheck check = Check();
  EXPECT_FALSE(check.ok);
  EXPECT_NE(Joined(check).find("share key"), std::string::npos) << Joined(check);

  std::string path = root_ + "/KIRVA_2.DAT";
  // Cutting 7 bytes leaves the last slot incomplete. KIRVA_3 still has its duplicate from above,
  // so the assertion looks for the line about KIRVA_2 alone.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 7);
  check = Check();
  EXPECT_NE(Joined(check).find("KIRVA_2: 1 problem(s)"), std::string::npos) << Joined(check);
}

TEST_F(DataSetWithoutIndexesTest, RebuildBuildsTheIndexesAsTheOpenWould) {
  MakeSample();
  std::string with_indexes = Dump();
  RemoveIndexFiles();
  DataSetRebuild rebuild = RebuildDataSet(TestOptions());
  ASSERT_TRUE(rebuild.ok) << rebuild.error;
  // Files are reported in ascending order, so the first line belongs to KIRVA_1.
  EXPECT_EQ(rebuild.lines.front(), "KIRVA_1: indexes built");
  DataSetCheck check = Check();
  EXPECT_TRUE(check.ok) << Joined(check);
  EXPECT_EQ(check.files_without_indexes, 0);
  std::string rebuilt = Dump();
  // The dump writes one line per record, so this compares the number of records before and after
  // the rebuild, not their contents.
  EXPECT_EQ(std::count(with_indexes.begin(), with_indexes.end(), '\n'), std::count(rebuilt.begin(), rebuilt.end(), '\n'));

  // A second rebuild finds the indexes there and opens the files as they are.
  rebuild = RebuildDataSet(TestOptions());
  ASSERT_TRUE(rebuild.ok) << rebuild.error;
  EXPECT_EQ(rebuild.lines.front(), "KIRVA_1: indexes present");
}

TEST_F(DataSetWithoutIndexesTest, RebuildRefusesADirectoryWithoutTheDataFiles) {
  MakeSample();
  // The rebuild refuses a file only when both its .DAT and its .SAV are absent. It does so before
  // the open, so no empty KIRVA_4.DAT may appear, as the last assertion confirms.
  std::filesystem::remove(root_ + "/KIRVA_4.DAT");
  DataSetRebuild rebuild = RebuildDataSet(TestOptions());
  EXPECT_FALSE(rebuild.ok);
  EXPECT_EQ(rebuild.error, "KIRVA_4.DAT is missing; nothing was changed");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/KIRVA_4.DAT"));
}

TEST_F(DataSetWithoutIndexesTest, RebuildReportsRecordsWhoseKeysCollided) {
  MakeSample();
  RemoveIndexFiles();
  DuplicateSlot(3, 1);
  DataSetRebuild rebuild = RebuildDataSet(TestOptions());
  // The record taken out is named and kept; the rebuild fails so that nobody takes it for whole.
  EXPECT_FALSE(rebuild.ok);
  EXPECT_EQ(rebuild.left_out, 1);
  std::string lines;
  for (const std::string& line : rebuild.lines) lines += line + "\n";
  EXPECT_NE(lines.find("KIRVA_3 record "), std::string::npos) << lines;
  EXPECT_NE(lines.find("(duplicate)"), std::string::npos) << lines;
  EXPECT_NE(lines.find("KIRVA_3.MSG: the bytes of the 1 record(s) left out are kept there"), std::string::npos) << lines;
  EXPECT_TRUE(Check().ok);
}

}  // namespace
}  // namespace kirva::storage::testing
