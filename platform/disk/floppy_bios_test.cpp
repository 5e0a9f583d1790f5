/*
 * Drives a FloppyBios against real image files in a scratch directory and checks both the status
 * bytes it returns and the bytes it leaves on disk. A typical test attaches a drive to a path,
 * creates or replaces the file behind it, and then calls the BIOS functions, so inserting,
 * swapping and removing a disk are ordinary file operations. Formatting tests also set the
 * parameter table, whose byte 4 has to agree with the address fields passed in.
 */
#include "platform/disk/floppy_bios.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "platform/disk/image_test_support.h"

namespace kirva::disk {
namespace {

using testing::ReadWholeFile;
using testing::ScratchDir;
using testing::WriteWholeFile;

// Builds the address fields of one track in ascending order, sectors numbered from 1, each with
// size code 2 for 512 bytes.
std::vector<AddressField> Fields(int track, int head, int sectors) {
  std::vector<AddressField> f;
  for (int s = 1; s <= sectors; ++s) {
    f.push_back({static_cast<uint8_t>(track), static_cast<uint8_t>(head), static_cast<uint8_t>(s), 2});
  }
  return f;
}

class FloppyBiosTest : public ::testing::Test {
 protected:
  // Declared first because `image` is built from it, and members are initialised in declaration
  // order; it is also destroyed last, after the BIOS that uses its files.
  ScratchDir dir;
  FloppyBios bios;
  std::string image = dir.File("a.img");
};

TEST_F(FloppyBiosTest, EmptyDriveAndWriteProtectedDisk) {
  // Attaching works although no file exists yet; the four calls below then find an empty drive.
  bios.AttachDrive(0, DriveType::k1440K, image);
  std::vector<uint8_t> sector(512, 0x11);
  EXPECT_EQ(bios.ReadSectors(0, 0, 0, 1, 1, sector.data()), BiosStatus::kTimeout);
  EXPECT_EQ(bios.WriteSectors(0, 0, 0, 1, 1, sector.data()), BiosStatus::kTimeout);
  EXPECT_EQ(bios.FormatTrack(0, 0, 0, Fields(0, 0, 18)), BiosStatus::kTimeout);
  EXPECT_EQ(bios.SetMediaType(0, 79, 18), BiosStatus::kTimeout);

  WriteWholeFile(image, std::vector<uint8_t>(1474560, 0x5A));
  ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
  // Track 79, head 1, sector 18 is index (79 * 2 + 1) * 18 + 17 = 2879, the last of the 2880
  // sectors, so the whole image is reachable.
  EXPECT_EQ(bios.ReadSectors(0, 79, 1, 18, 1, sector.data()), BiosStatus::kOk);
  EXPECT_EQ(sector[0], 0x5A);
  EXPECT_EQ(bios.WriteSectors(0, 0, 0, 1, 1, sector.data()), BiosStatus::kWriteProtected);
  EXPECT_EQ(bios.FormatTrack(0, 0, 0, Fields(0, 0, 18)), BiosStatus::kWriteProtected);

  ASSERT_EQ(::chmod(image.c_str(), 0644), 0);
  EXPECT_EQ(bios.WriteSectors(0, 0, 0, 1, 1, sector.data()), BiosStatus::kOk);
  // Beyond the medium there is no sector; a drive never attached rejects the command.
  EXPECT_EQ(bios.ReadSectors(0, 80, 0, 1, 1, sector.data()), BiosStatus::kSectorNotFound);
  // An unattached drive answers differently from an attached one without a disk, which gives
  // kTimeout.
  EXPECT_EQ(bios.ReadSectors(1, 0, 0, 1, 1, sector.data()), BiosStatus::kBadCommand);
}

TEST_F(FloppyBiosTest, FormatSizesTheImageToTheMedium) {
  struct Case {
    DriveType drive;
    int highestTrack, sectors;
    int64_t bytes;
  };
  for (const Case& c : {Case{DriveType::k360K, 39, 9, 368640}, Case{DriveType::k1200K, 39, 9, 368640},
                        Case{DriveType::k1200K, 79, 15, 1228800}, Case{DriveType::k720K, 79, 9, 737280},
                        Case{DriveType::k1440K, 79, 9, 737280}, Case{DriveType::k1440K, 79, 18, 1474560}}) {
    // Names the failing case in the output: a 1.2 MB drive (type 2) with 9 sectors shows as 209,
    // with 15 sectors as 215.
    SCOPED_TRACE(static_cast<int>(c.drive) * 100 + c.sectors);
    WriteWholeFile(image, std::vector<uint8_t>(2000000, 0x00));  // an old, bigger image
    bios.AttachDrive(0, c.drive, image);
    // The table belongs to the FloppyBios, not to a drive, so byte 4 is set for each case;
    // FormatTrack takes its sector count from there.
    bios.ParameterTable()[4] = static_cast<uint8_t>(c.sectors);
    ASSERT_EQ(bios.SetMediaType(0, c.highestTrack, c.sectors), BiosStatus::kOk);
    ASSERT_EQ(bios.FormatTrack(0, 0, 0, Fields(0, 0, c.sectors)), BiosStatus::kOk);
    // Formats the last track of the last side, so that the final byte of the file can be checked
    // for the fill byte.
    ASSERT_EQ(bios.FormatTrack(0, c.highestTrack, 1, Fields(c.highestTrack, 1, c.sectors)), BiosStatus::kOk);
    const std::vector<uint8_t> data = ReadWholeFile(image);
    ASSERT_EQ(static_cast<int64_t>(data.size()), c.bytes);
    EXPECT_EQ(data[0], 0xF6);
    EXPECT_EQ(data.back(), 0xF6);
    // With 9 sectors this is offset 4608, the first byte after head 0; the zero comes from the old
    // image, so formatting one side must leave the other alone.
    EXPECT_EQ(data[512 * c.sectors], 0x00);  // head 1 of track 0 not formatted yet
    EXPECT_EQ(bios.VerifySectors(0, c.highestTrack, 1, 1, c.sectors), BiosStatus::kOk);
    EXPECT_EQ(bios.MediumGeometry(0)->cylinders, c.highestTrack + 1);
  }
  // Without function 18h (machines before the AT) the drive goes by the sectors a track: a
  // media type set earlier for other tracks does not count.
  bios.AttachDrive(0, DriveType::k1200K, image);
  ASSERT_EQ(bios.SetMediaType(0, 39, 9), BiosStatus::kOk);
  bios.ParameterTable()[4] = 15;
  ASSERT_EQ(bios.FormatTrack(0, 0, 0, Fields(0, 0, 15)), BiosStatus::kOk);
  // The loop left a 1474560-byte image; 80 * 2 * 15 * 512 = 1228800 shows that the 15 sectors
  // decided the medium, not the 39/9 set before.
  EXPECT_EQ(std::filesystem::file_size(image), 1228800u);
}

TEST_F(FloppyBiosTest, MediaAndDasdTypesPerDrive) {
  struct Case {
    DriveType drive;
    int highestTrack, sectors;
    uint8_t mediaStatus;
  };
  // A file of zero bytes still counts as a disk in the drive; without it the calls would answer
  // kTimeout instead of judging the media type.
  WriteWholeFile(image, {});
  for (const Case& c : {Case{DriveType::k360K, 39, 9, 0}, Case{DriveType::k360K, 79, 15, 0x0C},
                        Case{DriveType::k1200K, 79, 15, 0}, Case{DriveType::k1200K, 79, 18, 0x0C},
                        Case{DriveType::k720K, 79, 9, 0}, Case{DriveType::k720K, 79, 18, 0x0C},
                        Case{DriveType::k1440K, 79, 18, 0}, Case{DriveType::k1440K, 39, 9, 0x0C}}) {
    bios.AttachDrive(0, c.drive, image);
    EXPECT_EQ(bios.SetMediaType(0, c.highestTrack, c.sectors), c.mediaStatus);
  }
  struct Dasd {
    DriveType drive;
    uint8_t type, status;
  };
  // Status 1 is kBadCommand: the 1.2 MB drive takes types 2 and 3 but not 1, and the 1.44 MB drive
  // takes 4 but neither 3 nor 0.
  for (const Dasd& d : {Dasd{DriveType::k360K, 1, 0}, Dasd{DriveType::k360K, 2, 1}, Dasd{DriveType::k1200K, 1, 1}, Dasd{DriveType::k1200K, 2, 0},
                        Dasd{DriveType::k1200K, 3, 0}, Dasd{DriveType::k720K, 4, 0}, Dasd{DriveType::k1440K, 4, 0},
                        Dasd{DriveType::k1440K, 3, 1}, Dasd{DriveType::k1440K, 0, 1}}) {
    bios.AttachDrive(0, d.drive, image);
    EXPECT_EQ(bios.SetDasdType(0, d.type), d.status);
  }
}

// Neither image file is ever created, so these answers must come from the attached drive types and
// not from a disk.
TEST_F(FloppyBiosTest, DriveParametersAndChangeLine) {
  bios.AttachDrive(0, DriveType::k1440K, image);
  bios.AttachDrive(1, DriveType::k360K, dir.File("b.img"));
  DriveParameters p = bios.GetDriveParameters(0);
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.driveType, 4);
  EXPECT_EQ(p.highestTrack, 79);
  EXPECT_EQ(p.sectorsPerTrack, 18);
  EXPECT_EQ(p.driveCount, 2);
  EXPECT_EQ(bios.GetDriveParameters(1).driveType, 1);
  EXPECT_EQ(bios.GetDriveParameters(2).status, BiosStatus::kBadCommand);
  EXPECT_EQ(bios.GetDiskType(0).type, 2);
  EXPECT_EQ(bios.GetDiskType(1).type, 1);
  EXPECT_EQ(bios.GetDiskType(2).type, 0);
  // Overrides what the drive type implies: the 1.44 MB drive drops from type 2 to type 1, diskette
  // without change line.
  bios.SetChangeLine(0, false);
  EXPECT_EQ(bios.GetDiskType(0).type, 1);
  EXPECT_EQ(bios.ModelByte(), 0xFC);
}

TEST_F(FloppyBiosTest, BadSectorsFormatButFailVerifyReadAndWrite) {
  bios.AttachDrive(0, DriveType::k1440K, image);
  WriteWholeFile(image, {});
  bios.InjectBadSector(0, 3, 1, 7);
  ASSERT_EQ(bios.FormatTrack(0, 3, 1, Fields(3, 1, 18)), BiosStatus::kOk);
  EXPECT_EQ(bios.VerifySectors(0, 3, 1, 1, 18), BiosStatus::kCrcError);
  // Sectors 1 to 6 and, in the next call, 8 to 18 surround the bad sector 7, so only a range that
  // touches it may fail.
  EXPECT_EQ(bios.VerifySectors(0, 3, 1, 1, 6), BiosStatus::kOk);
  EXPECT_EQ(bios.VerifySectors(0, 3, 1, 8, 11), BiosStatus::kOk);
  std::vector<uint8_t> sector(512);
  EXPECT_EQ(bios.ReadSectors(0, 3, 1, 7, 1, sector.data()), BiosStatus::kCrcError);
  // Pins only that the write fails, not with which status.
  EXPECT_NE(bios.WriteSectors(0, 3, 1, 7, 1, sector.data()), BiosStatus::kOk);
  bios.ClearBadSectors(0);
  // The whole track verifies once the mark is gone, so the format did lay down sector 7 as well.
  EXPECT_EQ(bios.VerifySectors(0, 3, 1, 1, 18), BiosStatus::kOk);
}

TEST_F(FloppyBiosTest, FormatTakesItsSectorCountFromTheParameterTable) {
  bios.AttachDrive(0, DriveType::k1440K, image);
  WriteWholeFile(image, {});
  bios.ParameterTable()[4] = 18;
  EXPECT_EQ(bios.FormatTrack(0, 0, 0, Fields(0, 0, 9)), BiosStatus::kBadCommand);  // too few fields
  std::vector<AddressField> wrong = Fields(0, 0, 18);
  // Index 5 is sector 6; its field names track 1 while track 0 is being formatted, and one such
  // mismatch rejects the whole call.
  wrong[5].track = 1;
  EXPECT_EQ(bios.FormatTrack(0, 0, 0, wrong), BiosStatus::kBadCommand);
  bios.ParameterTable()[8] = 0xE5;
  ASSERT_EQ(bios.FormatTrack(0, 0, 0, Fields(0, 0, 18)), BiosStatus::kOk);
  // Offset 100 lies inside the first sector, so it holds the fill byte just put into byte 8 of the
  // table.
  EXPECT_EQ(ReadWholeFile(image)[100], 0xE5);
}

TEST_F(FloppyBiosTest, ChangeCountSeesOtherWritersAndNewFiles) {
  WriteWholeFile(image, std::vector<uint8_t>(737280, 0));
  bios.AttachDrive(0, DriveType::k1440K, image);
  const uint64_t first = bios.ChangeCount(0);
  // Asking again must not move the count, or a caller comparing counts would see changes that
  // never happened.
  EXPECT_EQ(bios.ChangeCount(0), first);
  EXPECT_EQ(bios.MediumGeometry(0)->sectorsPerTrack, 9);  // a 720 KB image by its size
  WriteWholeFile(dir.File("other.img"), std::vector<uint8_t>(1474560, 0));
  // The rename puts a different file under the attached path without any BIOS call, as a disk swap
  // would.
  std::filesystem::rename(dir.File("other.img"), image);
  const uint64_t second = bios.ChangeCount(0);
  EXPECT_NE(second, first);
  EXPECT_EQ(bios.MediumGeometry(0)->sectorsPerTrack, 18);
  std::vector<uint8_t> sector(512, 1);
  ASSERT_EQ(bios.WriteSectors(0, 0, 0, 1, 1, sector.data()), BiosStatus::kOk);
  // Writes through the BIOS count as well, which is why FloppyBlockDevice takes the count anew
  // after its own.
  EXPECT_NE(bios.ChangeCount(0), second);
  // A new file in place of a deleted one (its inode number may well come back) is read anew.
  std::filesystem::remove(image);
  EXPECT_FALSE(bios.MediumGeometry(0).has_value());
  ASSERT_EQ(bios.ReadSectors(0, 0, 0, 1, 1, sector.data()), BiosStatus::kTimeout);
  WriteWholeFile(image, std::vector<uint8_t>(1474560, 0x22));
  ASSERT_EQ(bios.ReadSectors(0, 0, 0, 1, 1, sector.data()), BiosStatus::kOk);
  std::filesystem::remove(image);
  // Same path and same size, with no BIOS call while the file was gone; only the content tells the
  // two disks apart, so reading 0x22 here would mean stale data.
  WriteWholeFile(image, std::vector<uint8_t>(1474560, 0x33));
  ASSERT_EQ(bios.ReadSectors(0, 0, 0, 1, 1, sector.data()), BiosStatus::kOk);
  EXPECT_EQ(sector[0], 0x33);
}

}  // namespace
}  // namespace kirva::disk
