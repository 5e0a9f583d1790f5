/*
 * Checks the drive table, the special drive kinds and injected faults, mostly through the public
 * DOS calls on host directories that stand for drives. DriveKinds installs its own table over that
 * of the base fixture, while Faults runs on the drives the base fixture provides. The table,
 * floppy factory and critical-error prompt are process-wide, so what a test sets stays in force
 * until something replaces it.
 */
#include "platform/dos/drive_table.h"

#include <vector>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drive_faults.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/host_drive.h"

namespace dos {
namespace {

using testing::Bytes;

// The entries from "bad" onward must be rejected, each for another reason: no '=', no letter,
// nothing after '=', and a kind with no path behind it. The space before B= must be trimmed.
TEST(DriveTableParse, Entries) {
  std::vector<std::string> rejected;
  const auto assignments = ParseDriveTable(
      "A=floppy:/img/a.img; B=floppy720:/img/b.img;C=/home/user;E=subst:C:\\DATA;N=net:/mnt/n;"
      "R=ram:/tmp/r;S=cdrom:/media/cd;F=floppy360:x;G=floppy1200:y;H=floppy1440:z;"
      "I=other:/p;bad;=x;J=;K=floppy:",
      &rejected);
  const std::vector<DriveAssignment> expected = {
      {'A', DriveKind::kFloppy1440, "/img/a.img"}, {'B', DriveKind::kFloppy720, "/img/b.img"},
      {'C', DriveKind::kHost, "/home/user"},       {'E', DriveKind::kSubst, "C:\\DATA"},
      {'N', DriveKind::kNetwork, "/mnt/n"},        {'R', DriveKind::kRam, "/tmp/r"},
      {'S', DriveKind::kCdRom, "/media/cd"},       {'F', DriveKind::kFloppy360, "x"},
      {'G', DriveKind::kFloppy1200, "y"},          {'H', DriveKind::kFloppy1440, "z"},
      {'I', DriveKind::kHost, "other:/p"},  // an unknown kind is part of the host path
  };
  EXPECT_EQ(assignments, expected);
  EXPECT_EQ(rejected, (std::vector<std::string>{"bad", "=x", "J=", "K=floppy:"}));
  EXPECT_TRUE(ParseDriveTable("").empty());
}

// Sets up one drive of each special kind beside C:, with E: laid over a directory of C: and A:
// without a backend until a test sets a factory.
class DriveKinds : public testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    for (const char* dir : {"c/DATA", "n", "r", "s"}) std::filesystem::create_directories(Host(dir));
    MakeHostFile("c/DATA/SET.DAT", "set");
    MakeHostFile("s/CD.TXT", "cd");
    SetDriveTable({{'C', DriveKind::kHost, Host("c")},
                   {'E', DriveKind::kSubst, "C:\\DATA"},
                   {'N', DriveKind::kNetwork, Host("n")},
                   {'R', DriveKind::kRam, Host("r")},
                   {'S', DriveKind::kCdRom, Host("s")},
                   {'A', DriveKind::kFloppy1440, Host("a.img")}});
    SetCriticalErrorPromptEnabled(false);
  }
  void TearDown() override {
    // The factory set in FloppyDrivesComeFromTheFactory captures a local by reference, and that
    // local is gone by now, so the factory must not be called again.
    SetFloppyBackendFactory(nullptr);
    DosTest::TearDown();
  }
};

TEST_F(DriveKinds, DriveData) {
  struct Case {
    char letter;
    bool block;
    uint8_t number, fats;
    bool cdrom, network;
  };
  // Numbers count from A: as 0, so N: is 13, R: 17 and S: 18. Only R: has a single FAT, and only
  // the network and CD-ROM drives lack a parameter block.
  const Case cases[] = {{'C', true, 2, 2, false, false},  {'E', true, 2, 2, false, false},
                        {'N', false, 13, 2, false, true}, {'R', true, 17, 1, false, false},
                        {'S', false, 18, 2, true, false}};
  for (const Case& c : cases) {
    const auto data = GetDriveData(c.letter);
    ASSERT_TRUE(data.ok()) << c.letter;
    EXPECT_EQ(data.value.has_parameter_block, c.block) << c.letter;
    EXPECT_EQ(data.value.drive_number, c.number) << c.letter;  // E: stands for C:
    EXPECT_EQ(data.value.fat_count, c.fats) << c.letter;
    EXPECT_EQ(data.value.cdrom, c.cdrom) << c.letter;
    EXPECT_EQ(data.value.network, c.network) << c.letter;
  }
  EXPECT_EQ(GetDriveData('C').value.media_descriptor, 0xF8);
  EXPECT_EQ(GetDriveData('Q').error, kInvalidDrive);
  EXPECT_TRUE(DriveExists('A'));
  EXPECT_FALSE(DriveExists('Q'));
  EXPECT_FALSE(DriveExists('1'));
}

TEST_F(DriveKinds, SubstitutedDrive) {
  File file;
  ASSERT_EQ(file.Open("E:\\SET.DAT", kOpenRead), kOk);
  ASSERT_EQ(file.Create("E:\\..\\NEW.DAT"), kOk);  // stays inside E:'s root, C:\DATA
  file.Close();
  EXPECT_TRUE(HostExists("c/DATA/NEW.DAT"));
  EXPECT_EQ(RenameFile("E:\\NEW.DAT", "C:\\DATA\\OTHER.DAT"), kOk);  // one disk underneath
  ASSERT_EQ(MakeDirectory("E:\\SUB"), kOk);
  ASSERT_EQ(ChangeDirectory("E:\\SUB"), kOk);
  // Each slot has its own current directory: changing E:'s must not move C:'s, although both
  // drives share one disk.
  EXPECT_EQ(GetCurrentDirectory('E').value, "E:\\SUB");
  EXPECT_EQ(GetCurrentDirectory('C').value, "C:\\");
}

TEST_F(DriveKinds, CdRomIsReadOnly) {
  File file;
  EXPECT_EQ(file.Open("S:\\CD.TXT", kOpenRead), kOk);
  EXPECT_EQ(file.Open("S:\\CD.TXT", kOpenReadWrite), kAccessDenied);
  EXPECT_EQ(file.Create("S:\\NEW.TXT"), kAccessDenied);
  EXPECT_EQ(DeleteFile("S:\\CD.TXT"), kAccessDenied);
  EXPECT_EQ(MakeDirectory("S:\\D"), kAccessDenied);
  EXPECT_EQ(DiskFree('S').value, 0);
}

TEST_F(DriveKinds, FloppyDrivesComeFromTheFactory) {
  EXPECT_EQ(FindAll("A:\\*.*", kAttrAll).error, kDriveNotReady);  // no factory: an empty drive
  std::vector<DriveAssignment> asked;
  SetFloppyBackendFactory([&](const DriveAssignment& assignment) -> std::shared_ptr<DriveBackend> {
    asked.push_back(assignment);
    return std::make_shared<HostDrive>(Host("c"), DriveData{}, false);
  });
  // Setting the factory rebuilds the floppy slots at once, before a path is used, and A: is the
  // only floppy kind in the table.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (DriveAssignment{'A', DriveKind::kFloppy1440, Host("a.img")}));
  EXPECT_TRUE(FindAll("A:\\DATA\\*.*", 0).ok());
}

class Faults : public testing::DosTest {};

TEST_F(Faults, DiskFillsAtByteN) {
  ASSERT_EQ(SetDriveFaults('C', DriveFaults::FullAfter(10)), kOk);
  // The limit caps the host's free space, so 10 is reported as long as the host has at least that
  // much.
  EXPECT_EQ(DiskFree('C').value, 10);
  File a, b;
  ASSERT_EQ(a.Create("C:\\A.DAT"), kOk);
  ASSERT_EQ(b.Create("C:\\B.DAT"), kOk);
  EXPECT_TRUE(a.Write(Bytes("123456")).ok());
  EXPECT_EQ(DiskFree('C').value, 4);
  // Six of the ten bytes are spent by a, so b gets four of its eight through, and the count comes
  // back together with the error.
  const auto partial = b.Write(Bytes("abcdefgh"));  // both files spend the same disk
  EXPECT_EQ(partial.error, kDiskFull);
  EXPECT_EQ(partial.value, 4u);
  EXPECT_EQ(a.Write(Bytes("x")).error, kDiskFull);
  b.Close();
  EXPECT_EQ(ReadHostFile("c/B.DAT"), "abcd");
  ClearDriveFaults('C');
  EXPECT_TRUE(a.Write(Bytes("x")).ok());  // an open file sees the faults go too
  EXPECT_EQ(SetDriveFaults('Q', DriveFaults{}), kInvalidDrive);
}

TEST_F(Faults, CriticalErrorsAsCodesWhenThePromptIsOff) {
  MakeHostFile("c/A.DAT", "data");
  CriticalErrorPromptOff off;
  struct Case {
    DriveFaults faults;
    DosError read_error, change_error;
  };
  const Case cases[] = {
      {DriveFaults::WriteProtected(), kOk, kWriteProtected},
      {DriveFaults::NotReady(), kDriveNotReady, kDriveNotReady},
      {DriveFaults::Unformatted(), kGeneralFailure, kGeneralFailure},
  };
  for (const Case& c : cases) {
    // Setting faults replaces the whole set, so the previous case leaves nothing behind.
    ASSERT_EQ(SetDriveFaults('C', c.faults), kOk);
    File file;
    EXPECT_EQ(file.Open("C:\\A.DAT", kOpenRead), c.read_error);
    EXPECT_EQ(FindAll("C:\\*.*", kAttrAll).error, c.read_error == kOk ? kOk : c.read_error);
    EXPECT_EQ(CreateFile("C:\\!@#$%^.)_(").error, c.change_error);
    EXPECT_EQ(DeleteFile("C:\\A.DAT"), c.change_error);
    EXPECT_EQ(MakeDirectory("C:\\D"), c.change_error);
    EXPECT_EQ(DiskFree('C').error, c.read_error);
  }
  ClearDriveFaults('C');
  // The deletes were refused before they reached the host, so the file is intact after three
  // attempts.
  EXPECT_EQ(ReadHostFile("c/A.DAT"), "data");
}

TEST_F(Faults, BadByte) {
  MakeHostFile("c/A.DAT", std::string(100, 'x'));
  ASSERT_EQ(SetDriveFaults('C', DriveFaults::BadByte(50)), kOk);
  CriticalErrorPromptOff off;
  File file;
  ASSERT_EQ(file.Open("C:\\A.DAT", kOpenRead), kOk);
  // This size puts the bad byte just past the first read: 50 - 0 is not below 50, so that read
  // passes, and the second starts right on the byte.
  std::vector<uint8_t> buffer(50);
  EXPECT_TRUE(file.Read(buffer).ok());           // bytes 0..49
  EXPECT_EQ(file.Read(buffer).error, kCrcError);  // 50..99 covers the bad byte
  // The failed read left the position at 50; from 51 on, the bad byte is no longer in the range.
  file.Seek(51);
  EXPECT_TRUE(file.Read(buffer).ok());
}

TEST_F(Faults, PromptRetriesOrFails) {
  ASSERT_EQ(SetDriveFaults('C', DriveFaults::NotReady()), kOk);
  std::vector<std::pair<DosError, char>> asked;
  SetCriticalErrorPrompt([&](DosError error, char drive) {
    asked.emplace_back(error, drive);
    // Clearing the faults inside the prompt works because the retried call checks them afresh. Two
    // failures are recorded and the third attempt makes the directory.
    if (asked.size() == 2) ClearDriveFaults('C');  // the user puts the disk in, then Retry
    return CriticalAnswer::kRetry;
  });
  EXPECT_EQ(MakeDirectory("C:\\D"), kOk);
  EXPECT_EQ(asked, (std::vector<std::pair<DosError, char>>{{kDriveNotReady, 'C'}, {kDriveNotReady, 'C'}}));

  ASSERT_EQ(SetDriveFaults('D', DriveFaults::WriteProtected()), kOk);
  asked.clear();
  SetCriticalErrorPrompt([&](DosError error, char drive) {
    asked.emplace_back(error, drive);
    return CriticalAnswer::kFail;
  });
  // kFail ends the call after one question and gives the caller the original code.
  EXPECT_EQ(CreateFile("D:\\X").error, kWriteProtected);
  EXPECT_EQ(asked.size(), 1u);
  {
    CriticalErrorPromptOff off;
    EXPECT_EQ(CreateFile("D:\\X").error, kWriteProtected);
    EXPECT_EQ(asked.size(), 1u);  // not asked while off
  }
  // Leaving the scope switched the prompt back on with the same callback, so the next failure
  // raises the count to 2.
  EXPECT_TRUE(CriticalErrorPromptEnabled());
  EXPECT_EQ(CreateFile("D:\\X").error, kWriteProtected);
  EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
}  // namespace dos
