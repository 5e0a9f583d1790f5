// A save that fails at any point leaves the old file and its backup byte for byte as they were,
// and no new file behind; one that succeeds keeps the host name, owner and permissions.
#include "platform/dos/file_save.h"

#include <sys/stat.h>

#include <set>
#include <string>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"

namespace dos {
namespace {

using testing::Bytes;

// Each test starts from a report and an older backup on the host drive. The mixed-case name
// Report.txt, saved through as REPORT.TXT, shows whether the host spelling survives.
class FileSaveTest : public testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    MakeHostFile("c/notes/Report.txt", "first version of the report");
    MakeHostFile("c/notes/REPORT.BAK", "older version");
    chmod(Host("c/notes/Report.txt").c_str(), 0640);
  }
  // The result is the whole directory, so an exact comparison also catches a ~KSnnnnn.$$$ file
  // left behind.
  std::set<std::string> HostNames(const std::string& relative) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Host(relative))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // lstat reports a link itself instead of its target, and the mask drops the file type bits. A
  // failed lstat leaves the zeroed struct, so the answer is then 0.
  mode_t Mode(const std::string& relative) const {
    struct stat st {};
    lstat(Host(relative).c_str(), &st);
    return st.st_mode & 07777;
  }
};

TEST_F(FileSaveTest, TheOldFileBecomesTheBackupAndTheNameKeepsItsSpellingAndPermissions) {
  ASSERT_EQ(SaveFile("C:\\NOTES\\REPORT.TXT", Bytes("second"), "C:\\NOTES\\REPORT.BAK"), kOk);
  EXPECT_EQ(ReadHostFile("c/notes/Report.txt"), "second");
  EXPECT_EQ(ReadHostFile("c/notes/REPORT.BAK"), "first version of the report");
  EXPECT_EQ(Mode("c/notes/Report.txt"), 0640u);
  // This time the backup being replaced was itself made by a save. Commit sets it aside as
  // kept_backup and removes that name once the new file is in place.
  ASSERT_EQ(SaveFile("C:\\NOTES\\REPORT.TXT", Bytes("third"), "C:\\NOTES\\REPORT.BAK"), kOk);
  EXPECT_EQ(ReadHostFile("c/notes/REPORT.BAK"), "second");
  EXPECT_EQ(HostNames("c/notes"), (std::set<std::string>{"Report.txt", "REPORT.BAK"}));
  // Without a backup name the backup stays as it is; a new file gets no backup and the case given.
  ASSERT_EQ(SaveFile("C:\\NOTES\\REPORT.TXT", Bytes("fourth")), kOk);
  EXPECT_EQ(ReadHostFile("c/notes/REPORT.BAK"), "second");
  ASSERT_EQ(SaveFile("C:\\NOTES\\ro2.txt", Bytes("new"), "C:\\NOTES\\RO2.BAK"), kOk);
  EXPECT_EQ(HostNames("c/notes"), (std::set<std::string>{"Report.txt", "REPORT.BAK", "ro2.txt"}));
  // Streaming writes, and an abandoned save changes nothing.
  {
    // No Commit follows: the destructor at the end of the block deletes the temporary file before
    // the directory is looked at.
    FileSave save;
    ASSERT_EQ(save.Begin("C:\\NOTES\\REPORT.TXT"), kOk);
    ASSERT_TRUE(save.Write(Bytes("never")).ok());
  }
  EXPECT_EQ(ReadHostFile("c/notes/Report.txt"), "fourth");
  EXPECT_EQ(HostNames("c/notes").size(), 3u);
}

TEST_F(FileSaveTest, AFullDiskAtAnyByteKeepsTheOldFileAndItsBackup) {
  const std::string text(5000, 'n');
  // These are all short of the 5000 bytes, so SaveFile stops at the write and does not reach
  // Commit; 4999 misses by a single byte.
  for (const uint64_t room : {0ull, 1ull, 2500ull, 4999ull}) {
    SCOPED_TRACE(room);
    ASSERT_EQ(SetDriveFaults('C', DriveFaults::FullAfter(room)), kOk);
    EXPECT_EQ(SaveFile("C:\\NOTES\\REPORT.TXT", Bytes(text), "C:\\NOTES\\REPORT.BAK"), kDiskFull);
    // SaveFile's own FileSave is gone by now, so its clean-up ran with the fault still on the
    // drive.
    ClearDriveFaults('C');
    EXPECT_EQ(ReadHostFile("c/notes/Report.txt"), "first version of the report");
    EXPECT_EQ(ReadHostFile("c/notes/REPORT.BAK"), "older version");
    EXPECT_EQ(HostNames("c/notes"), (std::set<std::string>{"Report.txt", "REPORT.BAK"}));
  }
  ASSERT_EQ(SetDriveFaults('C', DriveFaults::WriteProtected()), kOk);
  // WithFreeName tries another name only on kAccessDenied, so a different error from creating the
  // file ends the search and comes back unchanged.
  EXPECT_EQ(SaveFile("C:\\NOTES\\REPORT.TXT", Bytes(text), "C:\\NOTES\\REPORT.BAK"), kWriteProtected);
  ClearDriveFaults('C');
  EXPECT_EQ(ReadHostFile("c/notes/Report.txt"), "first version of the report");
}

TEST_F(FileSaveTest, WhatCannotBeSavedIsRefusedAndNothingChanges) {
  ASSERT_EQ(SetFileAttributes("C:\\NOTES\\REPORT.TXT", kAttrReadOnly), kOk);
  EXPECT_EQ(SaveFile("C:\\NOTES\\REPORT.TXT", Bytes("x"), "C:\\NOTES\\REPORT.BAK"), kAccessDenied);
  ASSERT_EQ(SetFileAttributes("C:\\NOTES\\REPORT.TXT", kAttrArchive), kOk);
  EXPECT_EQ(SaveFile("C:\\NOTES", Bytes("x")), kAccessDenied);
  // Begin goes on without an old file only for kFileNotFound; a missing directory comes back as
  // its own error.
  EXPECT_EQ(SaveFile("C:\\NOWHERE\\A.TXT", Bytes("x")), kPathNotFound);
  EXPECT_EQ(ReadHostFile("c/notes/Report.txt"), "first version of the report");
  EXPECT_EQ(ReadHostFile("c/notes/REPORT.BAK"), "older version");
  // A read-only backup is kept as it is; the save itself goes through.
  ASSERT_EQ(SetFileAttributes("C:\\NOTES\\REPORT.BAK", kAttrReadOnly), kOk);
  // The read-only bit turns the backup step off without setting an error, so the target is still
  // replaced.
  ASSERT_EQ(SaveFile("C:\\NOTES\\REPORT.TXT", Bytes("saved"), "C:\\NOTES\\REPORT.BAK"), kOk);
  EXPECT_EQ(ReadHostFile("c/notes/REPORT.BAK"), "older version");
  EXPECT_EQ(ReadHostFile("c/notes/Report.txt"), "saved");
}

TEST_F(FileSaveTest, ALinkUnderTheNameIsReplacedAndADeviceNameWithoutAFileIsTheDevice) {
  MakeHostFile("outside/elsewhere.txt", "outside");
  std::filesystem::create_symlink(Host("outside/elsewhere.txt"), Host("c/notes/LINKED.TXT"));
  ASSERT_EQ(SaveFile("C:\\NOTES\\LINKED.TXT", Bytes("saved"), "C:\\NOTES\\LINKED.BAK"), kOk);
  EXPECT_EQ(ReadHostFile("outside/elsewhere.txt"), "outside");
  EXPECT_EQ(ReadHostFile("c/notes/LINKED.TXT"), "saved");
  // The content alone does not prove this, since a write through the link would read back as
  // "saved" too.
  EXPECT_FALSE(std::filesystem::is_symlink(Host("c/notes/LINKED.TXT")));
  EXPECT_EQ(ReadHostFile("c/notes/LINKED.BAK"), "outside");  // a copy of what the link showed

  // A device name with a file behind it goes the way of an ordinary file, backup included.
  MakeHostFile("c/notes/NUL.TXT", "kept");
  ASSERT_EQ(SaveFile("C:\\NOTES\\NUL.TXT", Bytes("typed"), "C:\\NOTES\\NUL.BAK"), kOk);
  EXPECT_EQ(ReadHostFile("c/notes/NUL.TXT"), "typed");
  EXPECT_EQ(ReadHostFile("c/notes/NUL.BAK"), "kept");
  ASSERT_EQ(SaveFile("C:\\NOTES\\NUL.DOC", Bytes("gone")), kOk);
  EXPECT_FALSE(HostExists("c/notes/NUL.DOC"));
}

}  // namespace
}  // namespace dos
