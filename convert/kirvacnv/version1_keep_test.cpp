/*
 * Exercises the keep directory on real files and the program-path rule on plain strings. Each keep
 * test gets its own temporary directory, mapped as DOS drive C, so the code under test works
 * through DOS names while the checks look at the same files through std::filesystem. The tests lay
 * out a starting state, call Prepare where a keep directory is needed, and then compare what is
 * left on disk.
 */
#include "convert/kirvacnv/version1_keep.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "convert/kirvacnv/version1_set.h"
#include "convert/kirvacnv/work_files.h"
#include "platform/dos/drive_table.h"

namespace kirva::conversion {
namespace {

namespace fs = std::filesystem;

class Version1KeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kirvakeepXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    dos::SetDriveTable({{'C', dos::DriveKind::kHost, root_.string()}});
  }
  void TearDown() override { fs::remove_all(root_); }
  // The file's content is its own relative path, so a test can later tell an untouched file from
  // one replaced under the same name.
  void Touch(const fs::path& relative) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << relative.string();
  }
  // Takes the half-open range first to last of the needed files: 0, 3 gives the first three record
  // files, 3, 6 gives MEM_REL.DAT and the two chunk files.
  void TouchSet(const fs::path& directory, int first, int last) {
    std::vector<std::string> needed = NeededFiles();
    for (int i = first; i < last; ++i) Touch(directory / needed[static_cast<std::size_t>(i)]);
  }
  fs::path root_;
};

TEST_F(Version1KeepTest, ARunTakesTheFirstKeepDirectoryThatHoldsNothing) {
  struct Case {
    std::vector<std::string> existing;  // files (a name ending in '/' is an empty directory)
    std::string chosen;
  };
  const Case cases[] = {
      {{}, "V1KEEP"},
      {{"V1KEEP/"}, "V1KEEP"},
      {{"V1KEEP/MEM_ADD.DAT"}, "V1KEEP.001"},
      {{"V1KEEP/MEM_ADD.DAT", "V1KEEP.001/X"}, "V1KEEP.002"},
      {{"V1KEEP"}, "V1KEEP.001"},  // a file of that name is no keep directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    // The cases share one root, so the files and the keep directory of the previous case must go
    // before the next is laid out.
    for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
    for (const std::string& name : c.existing) {
      if (name.back() == '/') {
        fs::create_directories(root_ / name);
      } else {
        Touch(name);
      }
    }
    Version1Keep keep;
    ASSERT_TRUE(keep.Prepare());
    EXPECT_EQ(keep.name(), c.chosen);
    EXPECT_TRUE(fs::is_directory(root_ / c.chosen));
  }
}

TEST_F(Version1KeepTest, KeepMovesAFileAndNeverReplacesOne) {
  Touch("GRP_FND.DAT");
  Version1Keep keep;
  ASSERT_TRUE(keep.Prepare());
  EXPECT_EQ(keep.Keep("GRP_FND.DAT"), dos::kOk);
  EXPECT_FALSE(fs::exists(root_ / "GRP_FND.DAT"));
  EXPECT_TRUE(fs::exists(root_ / "V1KEEP" / "GRP_FND.DAT"));
  // A second file of the same name meets the one already kept: the move must fail, and the count
  // stays at 1.
  Touch("GRP_FND.DAT");
  EXPECT_NE(keep.Keep("GRP_FND.DAT"), dos::kOk);
  EXPECT_TRUE(fs::exists(root_ / "GRP_FND.DAT"));  // left where it was
  EXPECT_EQ(keep.kept(), 1);
  keep.RemoveIfEmpty();
  EXPECT_TRUE(fs::exists(root_ / "V1KEEP"));

  Version1Keep unused;
  ASSERT_TRUE(unused.Prepare());
  EXPECT_EQ(unused.name(), "V1KEEP.001");
  unused.RemoveIfEmpty();
  EXPECT_FALSE(fs::exists(root_ / "V1KEEP.001"));
}

TEST_F(Version1KeepTest, TheMoveCheckLeavesNothingBehindAndTouchesNoFileOfTheUser) {
  Touch("MEM_ADD.DAT");
  Touch("V1KEEP00.$$$");  // a file of the user's under the first probe name
  Version1Keep keep;
  EXPECT_EQ(keep.CheckMoves(), dos::kPathNotFound);  // no keep directory yet
  ASSERT_TRUE(keep.Prepare());
  EXPECT_EQ(keep.CheckMoves(), dos::kOk);
  // Comparing whole sets, not single names, also catches a probe file left in either directory.
  std::set<std::string> here, kept;
  for (const auto& entry : fs::directory_iterator(root_)) here.insert(entry.path().filename().string());
  for (const auto& entry : fs::directory_iterator(root_ / "V1KEEP")) kept.insert(entry.path().filename().string());
  EXPECT_EQ(here, (std::set<std::string>{"MEM_ADD.DAT", "V1KEEP", "V1KEEP00.$$$"}));
  EXPECT_TRUE(kept.empty());
  std::ifstream user(root_ / "V1KEEP00.$$$");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(user), {}), "V1KEEP00.$$$");
  keep.RemoveIfEmpty();
  EXPECT_FALSE(fs::exists(root_ / "V1KEEP"));
}

TEST_F(Version1KeepTest, ASetCanBePutBackWhenTheKeptAndThePresentFilesMakeItWhole) {
  EXPECT_FALSE(FindRestorableKeep());
  TouchSet("V1KEEP", 0, 3);
  EXPECT_FALSE(FindRestorableKeep());  // half the set is nowhere
  TouchSet("", 3, 6);
  EXPECT_EQ(FindRestorableKeep(), "V1KEEP");
  // V1KEEP still completes the set with the three files present, so both directories qualify here
  // and the higher number must win.
  TouchSet("V1KEEP.001", 0, 6);
  EXPECT_EQ(FindRestorableKeep(), "V1KEEP.001");  // the newest
  EXPECT_EQ(RestoreAdviceLines("V1KEEP.001")[1],
            "The version 1 files of an earlier conversion are kept in directory V1KEEP.001.");
}

TEST(WorkFilesTest, TheProgramsDirectoryComesFromAtMost80CharactersOfItsPath) {
  // This is 3 + 74 + 1 = 78 characters. With KIRVACNV the cut at 80 leaves "KI" after the last
  // backslash; with XY\KIRVACNV the second backslash is character 81 and is lost, so "XY" is
  // dropped as if it were a file name.
  const std::string long_directory = "C:\\" + std::string(74, 'D') + "\\";
  struct Case {
    std::string program;
    std::string directory;
  } cases[] = {
      {"C:\\KIRVA\\BIN\\KIRVACNV", "C:\\KIRVA\\BIN\\"},
      {"C:\\KIRVACNV", "C:\\"},
      {"KIRVACNV", ""},
      {"", ""},
      {long_directory + "KIRVACNV", long_directory},
      {long_directory + "XY\\KIRVACNV", long_directory},  // the path is cut at 80 first
  };
  for (const Case& c : cases) EXPECT_EQ(DirectoryOfProgram(c.program), c.directory) << c.program;
}

}  // namespace
}  // namespace kirva::conversion
