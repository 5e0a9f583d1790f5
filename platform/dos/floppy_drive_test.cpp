/*
 * Drives the DOS file calls against a floppy image in drive A: and compares the outcome with what
 * mtools and fsck.fat make of the same image, so that errors shared by the reading and the writing
 * side still show. Each test begins with an image freshly formatted by mformat and a drive table
 * of C: on the host and A: on that image. Disk changes are played by removing, replacing or
 * write-protecting the image file, bad sectors by the shared BIOS object. The critical error
 * prompt stays off, so failures come back as DOS errors, except in the retry test.
 */
#include "platform/dos/floppy_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/disk/floppy_bios.h"
#include "platform/disk/image_test_support.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/directory_search.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/file_save.h"

namespace dos {
namespace {

namespace dt = kirva::disk::testing;

class FloppyDriveTest : public testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    image = Host("a.img");
    // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is.
    if (!dt::HaveTool("mformat") || !dt::HaveTool("fsck.fat")) GTEST_SKIP() << "mtools or dosfstools missing";
    InstallFloppyDrives();
    Use("floppy", "1440");
    SetCriticalErrorPromptEnabled(false);
  }
  void TearDown() override {
    // The factory outlives the fixture unless it is taken out, so it goes before the base class
    // cleans up.
    SetFloppyBackendFactory(nullptr);
    DosTest::TearDown();
  }
  // Puts a new disk of `kb` kilobytes in A:. The old image is removed first so that mformat -C
  // creates the file afresh, also when the size changes. A failed ASSERT_EQ returns from this
  // helper only; the calling test goes on.
  void Use(const std::string& kind, const std::string& kb) {
    std::filesystem::remove(image);
    ASSERT_EQ(dt::RunCommand("mformat -C -i " + dt::Quote(image) + " -f " + kb + " ::").exitCode, 0);
    // The table is replaced as a whole, so C: has to be listed again beside A:.
    SetDriveTable({{'C', DriveKind::kHost, Host("c")}, *ParseDriveTable("A=" + kind + ":" + image).begin()});
  }
  // Hands the data back so that a test can write a file and keep the expected bytes in one
  // expression.
  std::vector<uint8_t> Put(const std::string& path, const std::vector<uint8_t>& data) {
    File f;
    EXPECT_EQ(f.Create(path), kOk);
    EXPECT_EQ(f.Write(data).value, data.size());
    EXPECT_EQ(f.Close(), kOk);
    return data;
  }
  // A file that cannot be opened gives an empty vector, the same as an empty file; a test that
  // must tell them apart asks for the error.
  std::vector<uint8_t> Get(const std::string& path) {
    File f;
    if (f.Open(path, kOpenRead) != kOk) return {};
    std::vector<uint8_t> out(f.Size().value);
    EXPECT_EQ(f.Read(out).value, out.size());
    return out;
  }
  std::vector<uint8_t> MtoolsGet(const std::string& path) {
    const std::string out = Host("out.bin");
    // Without this a failed mcopy could pass off the bytes of the call before, as its exit code is
    // not looked at.
    std::filesystem::remove(out);
    dt::RunCommand("mcopy -n -i " + dt::Quote(image) + " ::" + path + " " + dt::Quote(out));
    return dt::ReadWholeFile(out);
  }

  std::string image;  // in the test's own directory, known once DosTest::SetUp ran
};

TEST_F(FloppyDriveTest, FilesCrossBetweenDosAndMtoolsUnchanged) {
  ASSERT_EQ(MakeDirectory("A:\\BACKUP"), kOk);
  // 123457 bytes are 241 full sectors of 512 and 65 bytes more, so the length must come from the
  // directory entry and not from the sectors used.
  const auto big = Put("A:\\BACKUP\\kirva_1.dat", dt::PatternBytes(123457, 1));
  const auto small = Put("a:\\NOTES.TXT", dt::PatternBytes(10, 2));
  EXPECT_EQ(MtoolsGet("/BACKUP/KIRVA_1.DAT"), big);
  EXPECT_EQ(MtoolsGet("/NOTES.TXT"), small);

  const std::vector<uint8_t> theirs = dt::PatternBytes(70000, 3);
  dt::WriteWholeFile(Host("THEIRS.BIN"), theirs);
  ASSERT_EQ(dt::RunCommand("mcopy -i " + dt::Quote(image) + " " + dt::Quote(Host("THEIRS.BIN")) + " ::/BACKUP/").exitCode, 0);
  EXPECT_EQ(Get("A:\\BACKUP\\THEIRS.BIN"), theirs);

  DosResult<std::vector<DirEntry>> found = FindAll("A:\\BACKUP\\*.*", kAttrAll & ~kAttrVolumeLabel);
  ASSERT_EQ(found.error, kOk);
  std::vector<std::string> names;
  for (const DirEntry& e : found.value) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "KIRVA_1.DAT", "THEIRS.BIN"}));
  ASSERT_EQ(SetCurrentDrive('A'), kOk);
  ASSERT_EQ(ChangeDirectory("BACKUP"), kOk);
  // The bare name is looked up in A:\BACKUP and the one with a backslash in the root of the
  // current drive, so this moves the file between directories.
  EXPECT_EQ(RenameFile("THEIRS.BIN", "\\MOVED.BIN"), kOk);
  EXPECT_EQ(Get("A:\\MOVED.BIN"), theirs);
  EXPECT_EQ(DeleteFile("KIRVA_1.DAT"), kOk);
  EXPECT_EQ(dt::FsckComplaints(image), "");
}

TEST_F(FloppyDriveTest, AFullDiskTakesWhatFitsAndStaysClean) {
  const int32_t free = DiskFree('A').value;
  ASSERT_GT(free, 1000000);
  const std::vector<uint8_t> data = dt::PatternBytes(static_cast<size_t>(free) + 4096, 4);
  File f;
  ASSERT_EQ(f.Create("A:\\FULL.DAT"), kOk);
  DosResult<uint32_t> wrote = f.Write(data);
  EXPECT_EQ(wrote.error, kDiskFull);
  // A file in the root needs no cluster for its directory entry, as the FAT12 root has an area of
  // its own; so the data can take every free byte.
  EXPECT_EQ(wrote.value, static_cast<uint32_t>(free));
  EXPECT_EQ(f.Close(), kOk);
  EXPECT_EQ(DiskFree('A').value, 0);
  EXPECT_EQ(dt::FsckComplaints(image), "");
  EXPECT_EQ(MtoolsGet("/FULL.DAT"), std::vector<uint8_t>(data.begin(), data.begin() + free));
}

TEST_F(FloppyDriveTest, EmptyUnformattedAndWriteProtectedDisks) {
  File f;
  std::filesystem::remove(image);
  EXPECT_EQ(f.Open("A:\\X.TXT", kOpenRead), kDriveNotReady);
  EXPECT_EQ(FindAll("A:\\*.*", kAttrAll).error, kDriveNotReady);
  // An image of no bytes is a disk in the drive without a format, unlike the missing image above.
  dt::WriteWholeFile(image, {});
  EXPECT_EQ(FindAll("A:\\*.*", kAttrAll).error, kGeneralFailure);
  EXPECT_EQ(GetDriveData('A').error, kGeneralFailure);
  Use("floppy", "1440");
  EXPECT_EQ(FindAll("A:\\*.*", kAttrAll & ~kAttrVolumeLabel).error, kNoMoreFiles);
  Put("A:\\KEEP.TXT", {1, 2});
  ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
  // The punctuation is valid in an 8.3 name, so the error expected is the write protection and not
  // a bad name.
  EXPECT_EQ(f.Create("A:\\!@#$%^.)_("), kWriteProtected);
  EXPECT_EQ(Get("A:\\KEEP.TXT"), (std::vector<uint8_t>{1, 2}));
}

TEST_F(FloppyDriveTest, RetryAfterABadSectorGoesOnWhereTheTransferStopped) {
  // 1.44 MB: sector 39 (track 1, head 0, sector 4) is cluster 8, the seventh of the only file.
  kirva::disk::FloppyBios& bios = kirva::disk::TheFloppyBios();
  // 4000 bytes fill seven clusters of 512 and part of an eighth. Six clusters, 3072 bytes, lie
  // before the bad sector, and the retry has to go on from there.
  const std::vector<uint8_t> data = dt::PatternBytes(4000, 7);
  std::vector<DosError> asked;
  SetCriticalErrorPromptEnabled(true);
  SetCriticalErrorPrompt([&](DosError error, char) {
    asked.push_back(error);
    bios.ClearBadSectors(0);  // the sector reads on the second try
    return CriticalAnswer::kRetry;
  });
  File f;
  ASSERT_EQ(f.Create("A:\\RETRY.DAT"), kOk);
  bios.InjectBadSector(0, 1, 0, 4);
  const DosResult<uint32_t> wrote = f.Write(data);
  EXPECT_EQ(wrote.error, kOk);
  EXPECT_EQ(wrote.value, 4000u);
  EXPECT_EQ(f.Close(), kOk);
  EXPECT_EQ(asked, std::vector<DosError>{kSectorNotFound});
  EXPECT_EQ(MtoolsGet("/RETRY.DAT"), data);

  ASSERT_EQ(f.Open("A:\\RETRY.DAT", kOpenRead), kOk);
  // The prompt cleared the sector during the write, so it is made bad again for the read.
  bios.InjectBadSector(0, 1, 0, 4);
  // Room for more than the file holds: a count of exactly 4000 shows that the bytes read before
  // the retry were not counted twice.
  std::vector<uint8_t> back(5000);
  const DosResult<uint32_t> read = f.Read(back);
  EXPECT_EQ(read.error, kOk);
  ASSERT_EQ(read.value, 4000u);
  back.resize(4000);
  EXPECT_EQ(back, data);
  EXPECT_EQ(asked, (std::vector<DosError>{kSectorNotFound, kCrcError}));
  // The prompt refers to locals of this test and must not outlive them.
  SetCriticalErrorPrompt(nullptr);
}

TEST_F(FloppyDriveTest, AnotherDiskInTheDriveIsNoticed) {
  Put("A:\\FIRST.TXT", {1});
  File f;
  ASSERT_EQ(f.Open("A:\\FIRST.TXT", kOpenRead), kOk);
  const std::string other = Host("b.img");
  ASSERT_EQ(dt::RunCommand("mformat -C -i " + dt::Quote(other) + " -f 1440 ::").exitCode, 0);
  // The rename puts a different file under the same path while the handle on the first disk is
  // still open.
  std::filesystem::rename(other, image);
  uint8_t byte = 0;
  EXPECT_EQ(f.Read({&byte, 1}).error, 165);  // invalid disk change
  EXPECT_EQ(Get("A:\\FIRST.TXT").size(), 0u);
  // Get answers empty for a failed open too, so the error is what proves that the file is not on
  // this disk.
  EXPECT_EQ(GetFileAttributes("A:\\FIRST.TXT").error, kFileNotFound);
}

TEST_F(FloppyDriveTest, DriveDataOfEachMedium) {
  // Clusters are numbered from 2, so the highest is the count plus 1. For 1440: 2880 sectors less
  // 1 boot, 2 x 9 FAT and 14 root sectors leave 2847 clusters of one sector, the last being 2848.
  struct Case {
    const char* kind;
    const char* kb;
    uint8_t media;
    uint16_t sectorsPerFat, highestCluster;
  };
  for (const Case& c : {Case{"floppy360", "360", 0xFD, 2, 355}, Case{"floppy720", "720", 0xF9, 3, 714},
                        Case{"floppy1200", "1200", 0xF9, 7, 2372}, Case{"floppy", "1440", 0xF0, 9, 2848}}) {
    Use(c.kind, c.kb);
    DosResult<DriveData> d = GetDriveData('A');
    ASSERT_EQ(d.error, kOk) << c.kind;
    EXPECT_TRUE(d.value.has_parameter_block);
    EXPECT_EQ(d.value.drive_number, 0);
    EXPECT_EQ(d.value.fat_count, 2);
    EXPECT_EQ(d.value.media_descriptor, c.media);
    EXPECT_EQ(d.value.sectors_per_fat, c.sectorsPerFat);
    EXPECT_EQ(d.value.highest_cluster, c.highestCluster);
    // The media byte cannot decide the drive type: 0xF9 belongs to both floppy720 (type 3) and
    // floppy1200 (type 2).
    EXPECT_EQ(kirva::disk::TheFloppyBios().GetDriveParameters(0).driveType,
              std::string(c.kind) == "floppy" ? 4 : std::string(c.kind) == "floppy360" ? 1
                                               : std::string(c.kind) == "floppy720" ? 3 : 2);
  }
}

TEST_F(FloppyDriveTest, TheBiosDriveLastsWhileItsDriveOrAnOpenFileDoes) {
  Put("A:\\OPEN.TXT", {5, 6});
  File f;
  ASSERT_EQ(f.Open("A:\\OPEN.TXT", kOpenRead), kOk);
  SetDriveTable({{'C', DriveKind::kHost, Host("c")}});  // A: leaves the table
  // The open file still holds the backend, which keeps the BIOS drive attached; the Close below
  // lets go of it.
  EXPECT_TRUE(kirva::disk::TheFloppyBios().HasDrive(0));
  uint8_t bytes[2] = {};
  EXPECT_EQ(f.Read(bytes).value, 2u);
  EXPECT_EQ(f.Close(), kOk);
  EXPECT_FALSE(kirva::disk::TheFloppyBios().HasDrive(0));
}

// A disk without second names keeps the old file as its backup by a copy; where the copy does
// not fit, the save fails and the file and its backup are as they were.
TEST_F(FloppyDriveTest, ASaveKeepsItsBackupByACopyAndAFullDiskChangesNothing) {
  // Sorted, because the order on the disk depends on which directory slots the save freed and used
  // again.
  const auto names = [&] {
    std::vector<std::string> found;
    for (const DirEntry& entry : FindAll("A:\\*.*", 0).value) found.push_back(entry.name);
    std::sort(found.begin(), found.end());
    return found;
  };
  Put("A:\\REPORT.TXT", std::vector<uint8_t>(100000, 'a'));
  Put("A:\\REPORT.BAK", std::vector<uint8_t>(50000, 'b'));
  ASSERT_EQ(SaveFile("A:\\REPORT.TXT", std::vector<uint8_t>(100000, 'c'), "A:\\REPORT.BAK"), kOk);
  EXPECT_EQ(Get("A:\\REPORT.TXT"), std::vector<uint8_t>(100000, 'c'));
  EXPECT_EQ(Get("A:\\REPORT.BAK"), std::vector<uint8_t>(100000, 'a'));
  EXPECT_EQ(names(), (std::vector<std::string>{"REPORT.BAK", "REPORT.TXT"}));

  const auto free = DiskFree('A');
  ASSERT_TRUE(free.ok());
  ASSERT_GT(free.value, 200000);
  // Leaves just under 150000 bytes: the new 100000 fit, but the copy of the old 100000 then does
  // not. The save thus fails inside Commit, before REPORT.BAK is replaced, and both unfinished
  // files have to go.
  Put("A:\\FILLER", std::vector<uint8_t>(size_t(free.value - 150000), 'f'));
  EXPECT_EQ(SaveFile("A:\\REPORT.TXT", std::vector<uint8_t>(100000, 'd'), "A:\\REPORT.BAK"), kDiskFull);
  EXPECT_EQ(Get("A:\\REPORT.TXT"), std::vector<uint8_t>(100000, 'c'));
  EXPECT_EQ(Get("A:\\REPORT.BAK"), std::vector<uint8_t>(100000, 'a'));
  EXPECT_EQ(names(), (std::vector<std::string>{"FILLER", "REPORT.BAK", "REPORT.TXT"}));
}

}  // namespace
}  // namespace dos
