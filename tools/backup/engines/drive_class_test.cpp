/*
 * Checks drive classification at two levels. A fake backend mounted as M returns prepared
 * parameter data, so that the fields of the block, the flags and the error can be varied one at a
 * time. The last test instead sets up a whole drive table with a formatted floppy image, host
 * directories and substitutions, and runs the public functions over its letters. It needs mformat
 * and is skipped without it.
 */
#include "tools/backup/engines/drive_class.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/disk/image_test_support.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/floppy_drive.h"

namespace kirva::backup {
namespace {

// A drive that only tells its parameter data.
class DataOnlyDrive : public dos::DriveBackend {
 public:
  explicit DataOnlyDrive(dos::DosResult<dos::DriveData> data) : data_(data) {}
  using FileResult = dos::DosResult<std::unique_ptr<dos::BackendFile>>;
  FileResult Open(const dos::DosPath&, uint8_t) override { return dos::Fail<std::unique_ptr<dos::BackendFile>>(dos::kAccessDenied); }
  FileResult Create(const dos::DosPath&, uint8_t) override { return dos::Fail<std::unique_ptr<dos::BackendFile>>(dos::kAccessDenied); }
  dos::DosError Delete(const dos::DosPath&) override { return dos::kAccessDenied; }
  dos::DosError Rename(const dos::DosPath&, const dos::DosPath&) override { return dos::kAccessDenied; }
  dos::DosError MakeDirectory(const dos::DosPath&) override { return dos::kAccessDenied; }
  dos::DosError RemoveDirectory(const dos::DosPath&) override { return dos::kAccessDenied; }
  dos::DosResult<uint8_t> GetAttributes(const dos::DosPath&) override { return {dos::kAttrDirectory, dos::kOk}; }
  dos::DosError SetAttributes(const dos::DosPath&, uint8_t) override { return dos::kAccessDenied; }
  dos::DosResult<std::vector<dos::DirEntry>> List(const dos::DosPath&) override { return {}; }
  dos::DosResult<dos::DiskSpace> FreeSpace() override { return {}; }
  dos::DosResult<dos::DriveData> GetDriveData() override { return data_; }

 private:
  dos::DosResult<dos::DriveData> data_;
};

class DriveClassTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos::SetCriticalErrorPromptEnabled(false);
  }
  // Mounts a fresh backend with the given data and then classifies M through the public function,
  // so the whole path is tested and not only the block rules. The error travels beside the data,
  // which allows a complete block together with a failure.
  DriveClass ClassOf(const dos::DriveData& d, dos::DosError error = dos::kOk) {
    dos::MountDrive('M', std::make_shared<DataOnlyDrive>(dos::DosResult<dos::DriveData>{d, error}));
    return DriveClassOf('M');
  }
};

dos::DriveData Block(uint8_t media, uint16_t sectorsPerFat, uint16_t highest, uint8_t fats = 2) {
  dos::DriveData d;
  // Must match the letter the backend is mounted on: 'M' - 'A' is 12, and any other number would
  // make ClassifyDrive report a substituted drive before it looks at the other fields.
  d.drive_number = 'M' - 'A';
  d.fat_count = fats;
  d.media_descriptor = media;
  d.sectors_per_fat = sectorsPerFat;
  d.highest_cluster = highest;
  return d;
}

TEST_F(DriveClassTest, ParameterBlockDecides) {
  struct Case {
    dos::DriveData data;
    DriveClass expected;
  };
  // Media 0xF0 with highest cluster 100 fits no floppy size, so only the cdrom flag separates this
  // case from kUnknown.
  dos::DriveData cd = Block(0xF0, 9, 100);
  cd.cdrom = true;
  // Several cases depend on the order of the rules. A single FAT wins over the media byte, so 0xFD
  // with cluster 355 becomes a RAM disk. 0xFE with 1 sector per FAT is a Bernoulli drive, whereas
  // 0xFC with 2 sectors goes on to the cluster count and gives 360K. 0xF8 is a hard disk even with
  // the highest cluster of a 1.44 MB floppy.
  for (const Case& c : {Case{Block(0xFD, 2, 355), DriveClass::k360K}, Case{Block(0xF9, 3, 714), DriveClass::k720K},
                        Case{Block(0xF9, 5, 1423), DriveClass::k720K}, Case{Block(0xF9, 7, 2372), DriveClass::k1200K},
                        Case{Block(0xF0, 9, 2848), DriveClass::k1440K}, Case{Block(0xF9, 9, 2000), DriveClass::kOtherFloppy},
                        Case{Block(0xFC, 2, 355), DriveClass::k360K}, Case{Block(0xFE, 1, 315), DriveClass::kBernoulli},
                        Case{Block(0xF8, 9, 2848), DriveClass::kHardDisk}, Case{Block(0xFD, 2, 355, 1), DriveClass::kRamDisk},
                        Case{Block(0xF0, 9, 5000), DriveClass::kUnknown}, Case{cd, DriveClass::kCdRom}}) {
    EXPECT_EQ(ClassOf(c.data), c.expected) << int(c.data.media_descriptor) << "/" << c.data.highest_cluster;
  }
}

TEST_F(DriveClassTest, WithoutAParameterBlock) {
  dos::DriveData none;
  none.has_parameter_block = false;
  EXPECT_EQ(ClassOf(none), DriveClass::kInvalid);
  none.network = true;
  EXPECT_EQ(ClassOf(none), DriveClass::kNetwork);
  // The network flag is still set, so this shows that the CD-ROM claim is asked first.
  none.cdrom = true;
  EXPECT_EQ(ClassOf(none), DriveClass::kCdRom);
  // The block alone would give k1440K; the error rules it out, and with neither flag set the drive
  // is invalid.
  EXPECT_EQ(ClassOf(Block(0xF0, 9, 2848), dos::kDriveNotReady), DriveClass::kInvalid);
  EXPECT_EQ(ClassifyDrive('1').driveClass, DriveClass::kInvalid);
}

TEST_F(DriveClassTest, DrivesOfTheDriveTable) {
  if (!disk::testing::HaveTool("mformat")) GTEST_SKIP() << "mtools missing";
  dos::InstallFloppyDrives();
  // Only a.img is formatted below. This test creates no b.img, which leaves B without a disk.
  const std::string a = Host("a.img"), b = Host("b.img");
  ASSERT_EQ(disk::testing::RunCommand("mformat -C -i " + disk::testing::Quote(a) + " -f 720 ::").exitCode, 0);
  std::vector<dos::DriveAssignment> table = dos::ParseDriveTable(
      "A=floppy:" + a + ";B=floppy360:" + b + ";C=" + Host("c") + ";E=ram:" + Host("d") + ";F=net:" + Host("d") +
      ";G=cdrom:" + Host("d") + ";S=subst:C:\\;T=subst:A:\\");
  ASSERT_EQ(table.size(), 8u);
  dos::SetDriveTable(table);
  // Taken before the loop, because DriveExists switches the current drive for a moment on each
  // call.
  const char current = dos::CurrentDrive();
  struct Case {
    char letter;
    DriveClass expected;
    bool removable, writable, exists;
  };
  // The lower-case 'b' also covers the conversion to upper case. S and T take two steps, first to
  // C or A and then to that drive's class. B and Q are both kInvalid, which counts as removable
  // and writable because those checks only exclude certain classes; DriveExists alone tells them
  // apart.
  for (const Case& c : {Case{'A', DriveClass::k720K, true, true, true},  // a 720 KB disk in a 1.44 MB drive
                        Case{'b', DriveClass::kInvalid, true, true, true},  // an empty drive
                        Case{'C', DriveClass::kHardDisk, false, true, true},
                        Case{'E', DriveClass::kRamDisk, false, true, true},
                        Case{'F', DriveClass::kNetwork, false, true, true},
                        Case{'G', DriveClass::kCdRom, true, false, true},
                        Case{'S', DriveClass::kHardDisk, false, true, true},
                        Case{'T', DriveClass::k720K, true, true, true},
                        Case{'Q', DriveClass::kInvalid, true, true, false}}) {
    const DriveClass found = DriveClassOf(c.letter);
    EXPECT_EQ(found, c.expected) << c.letter;
    EXPECT_EQ(IsRemovableForBackup(found), c.removable) << c.letter;
    EXPECT_EQ(IsWritableForBackup(found), c.writable) << c.letter;
    EXPECT_EQ(DriveExists(c.letter), c.exists) << c.letter;
  }
  // A single step keeps the substitution visible, where DriveClassOf above went on to the class of
  // A.
  const DriveClassification t = ClassifyDrive('T');
  EXPECT_EQ(t.driveClass, DriveClass::kSubstituted);
  EXPECT_EQ(t.realDrive, 'A');
  EXPECT_EQ(dos::CurrentDrive(), current);  // the existence checks put it back
  dos::SetFloppyBackendFactory(nullptr);
}

}  // namespace
}  // namespace kirva::backup
