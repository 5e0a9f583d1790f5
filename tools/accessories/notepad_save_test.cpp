// The notepad's save on a disk that fills up, on a file named like a device and on a link: the
// old file and its .BAK stay byte for byte, and nothing is written anywhere else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"
#include "tools/accessories/notepad_file.h"

namespace accessories {
namespace {

class NotepadSaveTest : public dos::testing::DosTest {};

TEST_F(NotepadSaveTest, AFullDiskKeepsTheOldFileAndItsBak) {
  MakeHostFile("c/docs/Report.txt", "saved yesterday\r\n");
  MakeHostFile("c/docs/REPORT.BAK", "saved the day before\r\n");
  chmod(Host("c/docs/Report.txt").c_str(), 0600);
  const std::string typed(20000, 'x');
  // The three sizes stop the save before its first byte, early in the text, and one byte short of
  // the 20000 it needs.
  for (const std::uint64_t room : {0ull, 10ull, 19999ull}) {
    SCOPED_TRACE(room);
    dos::SetDriveFaults('C', dos::DriveFaults::FullAfter(room));
    EXPECT_EQ(SaveTextFile("C:\\DOCS\\REPORT.TXT", typed, LineEnds::kCrLf, true), SaveStatus::kWriteError);
    dos::ClearDriveFaults('C');
    EXPECT_EQ(ReadHostFile("c/docs/Report.txt"), "saved yesterday\r\n");
    EXPECT_EQ(ReadHostFile("c/docs/REPORT.BAK"), "saved the day before\r\n");
    // Two entries mean that the unfinished new file was removed as well, not just kept away from
    // the old name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host("c/docs")), {}), 2);
  }
  // With room the save goes through: the name keeps its spelling and permissions.
  EXPECT_EQ(SaveTextFile("C:\\DOCS\\REPORT.TXT", typed, LineEnds::kCrLf, true), SaveStatus::kSaved);
  EXPECT_EQ(ReadHostFile("c/docs/Report.txt"), typed);
  // The host name Report.txt asks for the backup name Report.bak, yet the old version is found
  // under the spelling REPORT.BAK that was already on the disk.
  EXPECT_EQ(ReadHostFile("c/docs/REPORT.BAK"), "saved yesterday\r\n");
  struct stat st {};
  ASSERT_EQ(stat(Host("c/docs/Report.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NotepadSaveTest, AFileNamedLikeADeviceIsSavedAsThatFile) {
  // DOS takes these names for devices even behind a directory or with an extension, so a plain
  // open could reach a device and leave the file as it was.
  for (const char* name : {"NUL.TXT", "PRN.DAT", "LPT1.TXT", "CON", "AUX", "COM1"}) {
    SCOPED_TRACE(name);
    MakeHostFile(std::string("c/docs/") + name, "old\r\n");
    const std::string path = std::string("C:\\DOCS\\") + name;
    const LoadedFile loaded = LoadTextFile(path, 1000);
    ASSERT_EQ(loaded.status, LoadStatus::kLoaded);
    EXPECT_EQ(loaded.content.text, "old\r\n");
    EXPECT_EQ(SaveTextFile(path, "typed\r\n", LineEnds::kCrLf, false), SaveStatus::kSaved);
    EXPECT_EQ(ReadHostFile(std::string("c/docs/") + name), "typed\r\n");
  }
}

TEST_F(NotepadSaveTest, ALinkedFileIsReplacedNotWrittenThrough) {
  MakeHostFile("outside/notes.txt", "outside\r\n");
  std::filesystem::create_directories(Host("c/docs"));
  std::filesystem::create_symlink(Host("outside/notes.txt"), Host("c/docs/NOTES.TXT"));
  // Text and backup both link to the same outside file, so writing through either link would show
  // up there.
  std::filesystem::create_symlink(Host("outside/notes.txt"), Host("c/docs/NOTES.BAK"));
  EXPECT_EQ(SaveTextFile("C:\\DOCS\\NOTES.TXT", "typed\r\n", LineEnds::kCrLf, true), SaveStatus::kSaved);
  EXPECT_EQ(ReadHostFile("outside/notes.txt"), "outside\r\n");
  EXPECT_EQ(ReadHostFile("c/docs/NOTES.TXT"), "typed\r\n");
  // The backup holds what the old link led to.
  EXPECT_EQ(ReadHostFile("c/docs/NOTES.BAK"), "outside\r\n");
  // Reading the file follows links, so the check above would also pass for a link that had merely
  // been renamed; is_symlink looks at the entry itself.
  EXPECT_FALSE(std::filesystem::is_symlink(Host("c/docs/NOTES.BAK")));
}

}  // namespace
}  // namespace accessories
