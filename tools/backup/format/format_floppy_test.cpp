/*
 * Runs the formatter on simulated drives backed by image files, then reads the images back to
 * check what was written. The fixture's Format helper records each progress call and can abort at
 * a chosen one, so a test can check the result and the callback order together. Disk faults are
 * injected into the BIOS object as bad or weak sectors, and memory shortage and DOS version are
 * set in the FormatMachine. Checks that use outside tools are skipped when those are not
 * installed.
 */
#include "tools/backup/format/format_floppy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/byte_fields.h"
#include "platform/disk/image_test_support.h"
#include "tools/backup/format/boot_loader.h"

namespace kirva::backup {
namespace {

using disk::DriveType;
using disk::testing::FsckComplaints;
using disk::testing::HaveTool;
using disk::testing::Quote;
using disk::testing::ReadWholeFile;
using disk::testing::RunCommand;
using disk::testing::ScratchDir;
using disk::testing::WriteWholeFile;

// One progress call as the formatter made it; the defaulted comparison lets whole call lists be
// compared at once.
struct Call {
  int value, highest, phase;
  bool operator==(const Call&) const = default;
};

class FormatFloppyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.bios = &bios;
    // Date and time differ, so the label test would notice if the two were swapped in the
    // directory entry.
    machine.now = [] { return DosDateTime{0x5A21, 0x6000}; };
    WriteWholeFile(image, {});  // a blank disk
  }
  // Each call starts a new list, so calls holds only the latest run. The fixture's verify and
  // abortAt apply as they stand at that moment.
  uint8_t Format(int mediaType, int limit = 0, std::string_view label = "KV BACKUP", int drive = 0) {
    calls.clear();
    return FormatFloppyOn(machine, drive, mediaType, verify, limit, label, [this](int v, int h, int p) {
      calls.push_back({v, h, p});
      // Aborts only at the one call that matches in value, highest track and phase.
      return abortAt && *abortAt == Call{v, h, p};
    });
  }
  // Reads from the first FAT copy, at byte 512. Cluster 86 is the low 12 bits of the word at 512 +
  // 129; cluster 355 is the high 12 bits of the word at 512 + 532.
  uint16_t FatEntry(const std::vector<uint8_t>& img, int cluster) {
    const uint16_t w = *ReadU16(img, 512 + cluster * 3 / 2);
    return (cluster & 1) ? w >> 4 : w & 0xFFF;
  }

  ScratchDir dir;
  // Needs dir to be declared before it, as its initialiser calls it.
  std::string image = dir.File("a.img");
  disk::FloppyBios bios;
  FormatMachine machine;
  std::vector<Call> calls;
  std::optional<Call> abortAt;
  bool verify = true;
};

TEST_F(FormatFloppyTest, EveryMediaTypeGivesADiskOtherToolsAccept) {
  if (!HaveTool("fsck.fat") || !HaveTool("minfo")) GTEST_SKIP() << "dosfstools or mtools missing";
  struct Case {
    DriveType drive;
    int media;
    int64_t bytes;
    const char* parameters;  // minfo's view of the parameter block
  };
  // The values in each string stand in the order of the minfo keys listed further down; changing
  // one list means changing the other. The last two rows put lower-capacity media into
  // high-density drives.
  for (const Case& c : {
           Case{DriveType::k360K, 1, 368640, "512 2 1 2 112 720 0xfd 2 9 2"},
           Case{DriveType::k1200K, 2, 1228800, "512 1 1 2 224 2400 0xf9 7 15 2"},
           Case{DriveType::k720K, 3, 737280, "512 2 1 2 112 1440 0xf9 3 9 2"},
           Case{DriveType::k1440K, 4, 1474560, "512 1 1 2 224 2880 0xf0 9 18 2"},
           Case{DriveType::k1200K, 1, 368640, "512 2 1 2 112 720 0xfd 2 9 2"},  // DASD type 2
           Case{DriveType::k1440K, 3, 737280, "512 2 1 2 112 1440 0xf9 3 9 2"},
       }) {
    SCOPED_TRACE(c.parameters);
    // A short file of other bytes shows that formatting replaces old contents and grows the image
    // to its full size.
    WriteWholeFile(image, std::vector<uint8_t>(100, 0x33));
    bios.AttachDrive(0, c.drive, image);
    ASSERT_EQ(Format(c.media), 0);
    EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(image)), c.bytes);
    EXPECT_EQ(FsckComplaints(image), "");

    const std::string info = RunCommand("minfo -i " + Quote(image) + " ::").output;
    std::string seen;
    for (const char* key : {"sector size: ", "cluster size: ", "reserved (boot) sectors: ", "fats: ",
                            "max available root directory slots: ", "small size: ", "media descriptor byte: ",
                            "sectors per fat: ", "sectors per track: ", "heads: "}) {
      // The newline in front makes the key match only at the start of a line, so "sector size: "
      // cannot be found inside a longer key.
      const size_t at = info.find(std::string("\n") + key);
      ASSERT_NE(at, std::string::npos) << key << info;
      // Skips the newline and the key; the value then runs to the next blank or line end.
      const size_t from = at + 1 + std::strlen(key);
      seen += (seen.empty() ? "" : " ") + info.substr(from, info.find_first_of(" \n", from) - from);
    }
    EXPECT_EQ(seen, c.parameters);
    EXPECT_NE(RunCommand("mdir -i " + Quote(image) + " ::").output.find("Volume in drive : is KV BACKUP"),
              std::string::npos);
  }
}

TEST_F(FormatFloppyTest, BootSectorTemplateAndLabelEntry) {
  bios.AttachDrive(0, DriveType::k1440K, image);
  // The label is given in small letters, so the capitals expected below come from the formatter.
  ASSERT_EQ(Format(4, 0, "kv backup"), 0);
  const std::vector<uint8_t> img = ReadWholeFile(image);
  const std::vector<uint8_t> head(img.begin(), img.begin() + 36);
  const std::vector<uint8_t> expected{0xEB, 0x34, 0x90, 'B', 'D', 'I', 'S', 'K', '1', '.', '2', 0x00, 0x02,
                                      1,    1,    0,    2,   224, 0,   0x40, 0x0B, 0xF0, 9, 0, 18, 0, 2, 0,
                                      0,    0,    0,    0,   0,   0,   0,    0};
  EXPECT_EQ(head, expected);
  // The rest of the bytes before the loader stay zero except for these two.
  for (int i = 36; i < 54; ++i) EXPECT_EQ(img[i], i == 47 ? 0x12 : i == 52 ? 0x01 : 0) << i;
  EXPECT_TRUE(std::equal(img.begin() + 54, img.begin() + 510, kBootLoaderSector.begin() + 54));
  EXPECT_EQ(img[510], 0x55);
  EXPECT_EQ(img[511], 0xAA);
  const std::string loader(img.begin() + 54, img.begin() + 510);
  // The lengths of the last two texts include the closing zero byte, which a string made from the
  // plain literal would lose.
  for (const std::string& text : {std::string("\r\nNon-System disk or disk error\r\nReplace and strike any key when ready\r\n\0", 72),
                                 std::string("\r\nDisk Boot failure\r\n\0", 22),
                                 std::string("IO      SYSMSDOS   SYS\0", 23)}) {
    EXPECT_NE(loader.find(text), std::string::npos) << text;
  }
  // FATs at sectors 1 and 10, root at 19: media byte, FFh FFh; label with its stamp.
  for (size_t fat : {512u, 512u * 10}) {
    EXPECT_EQ(img[fat], 0xF0);
    EXPECT_EQ(img[fat + 1], 0xFF);
    EXPECT_EQ(img[fat + 2], 0xFF);
    EXPECT_EQ(img[fat + 3], 0x00);
  }
  const size_t root = 512 * 19;
  EXPECT_EQ(std::string(img.begin() + root, img.begin() + root + 11), "KV BACKUP  ");
  EXPECT_EQ(img[root + 11], 0x08);
  EXPECT_EQ(*ReadU16(img, root + 22), 0x6000);
  EXPECT_EQ(*ReadU16(img, root + 24), 0x5A21);
  // A zero first byte ends the directory, so the label is the only entry.
  EXPECT_EQ(img[root + 32], 0x00);
  // The run leaves its values in the parameter table, so they can still be read here.
  EXPECT_EQ(bios.ParameterTable()[4], 18);
  EXPECT_EQ(bios.ParameterTable()[7], 108);

  ASSERT_EQ(Format(4, 0, ""), 0);  // no label: an empty root directory
  EXPECT_EQ(ReadWholeFile(image)[root], 0x00);
}

TEST_F(FormatFloppyTest, ProgressCountsEveryTrackAndEndsWithTheResult) {
  bios.AttachDrive(0, DriveType::k360K, image);
  ASSERT_EQ(Format(1), 0);
  std::vector<Call> expected{{0, 39, 0}};
  // With the start, 40 tracks of two calls, the system phase and the finish, 83 calls are
  // expected.
  for (int t = 0; t <= 39; ++t) {
    expected.push_back({t, 39, 1});
    expected.push_back({t, 39, 2});
  }
  expected.push_back({0, 39, 3});
  expected.push_back({0, 39, 4});
  EXPECT_EQ(calls, expected);

  // One abort for each phase whose answer counts. The finish call must still come last, with 250
  // as its value.
  for (Call at : {Call{0, 39, 0}, Call{5, 39, 1}, Call{7, 39, 2}, Call{0, 39, 3}}) {
    abortAt = at;
    EXPECT_EQ(Format(1), FormatResult::kAborted);
    EXPECT_EQ(calls.back(), (Call{250, 39, 4}));
  }
}

TEST_F(FormatFloppyTest, BadSectorsInTheDataAreaAreMarkedOncePerCluster) {
  if (!HaveTool("fsck.fat")) GTEST_SKIP() << "dosfstools missing";
  bios.AttachDrive(0, DriveType::k360K, image);
  // 360 KB: two sectors a cluster, first data sector number 13 (track 0, head 1, sector 4).
  bios.InjectBadSector(0, 0, 1, 5);   // number 14: cluster 2
  bios.InjectBadSector(0, 10, 0, 1);  // number 181: cluster 86
  bios.InjectBadSector(0, 10, 0, 2);  // number 182: cluster 86 again
  bios.InjectBadSector(0, 39, 1, 9);  // number 720: cluster 355, the last
  ASSERT_EQ(Format(1), 0);
  std::vector<uint8_t> img = ReadWholeFile(image);
  // 720 sectors less the 12 before the data area leave 708, or 354 clusters, numbered 2 to 355.
  // Checking them all also shows that marking leaves the neighbouring entries alone.
  for (int cluster = 2; cluster <= 355; ++cluster) {
    const bool bad = cluster == 2 || cluster == 86 || cluster == 355;
    EXPECT_EQ(FatEntry(img, cluster), bad ? 0xFF7 : 0x000) << cluster;
  }
  EXPECT_EQ(FsckComplaints(image), "");

  // With a limit, each marked cluster counts its two sectors once: 3 clusters = 6 sectors.
  EXPECT_EQ(Format(1, 6), 0);
  // The third marked cluster, on the last track, raises the count from 4 to 6, which is over 5 but
  // not over 6.
  EXPECT_EQ(Format(1, 5), FormatResult::kTooManyBadSectors);
  EXPECT_EQ(calls.back(), (Call{252, 39, 4}));
}

TEST_F(FormatFloppyTest, ThreeTriesAnOperationOneTryASingleSectorProbe) {
  // 1.44 MB: track 5, head 0, sector 3 is sector number 3 + 18 x 10 = 183, cluster 151; head 1
  // sector 1 is number 199, cluster 167. A weak sector fails its next few tries, then works.
  struct Case {
    int failures;  // of sector 183
    bool marked;
  };
  for (const Case& c : {Case{2, false},   // the third try of the whole track works
                        Case{3, false},   // three tries fail; the probe of each sector works
                        Case{4, true}}) { // the probe has one try only
    SCOPED_TRACE(c.failures);
    bios.AttachDrive(0, DriveType::k1440K, image);
    bios.InjectWeakSector(0, 5, 0, 3, c.failures);
    // Head 1 works on its third try: the probe of head 0 gave the three tries back.
    bios.InjectWeakSector(0, 5, 1, 1, 2);
    ASSERT_EQ(Format(4), 0);
    const std::vector<uint8_t> img = ReadWholeFile(image);
    EXPECT_EQ(FatEntry(img, 151), c.marked ? 0xFF7 : 0x000);
    // If the single try were still in force, the whole-track check of head 1 would use up the
    // first failure and the probe the second, and cluster 167 would be marked.
    EXPECT_EQ(FatEntry(img, 167), 0x000);
  }
  // Writing the boot sector also has three tries, and a failure there is a bad disk.
  verify = false;
  // Verification is off so that the failures are left for the write; the check of track 0 would
  // otherwise meet this sector first and use them up.
  for (int failures : {2, 3}) {
    bios.AttachDrive(0, DriveType::k1440K, image);
    bios.InjectWeakSector(0, 0, 0, 1, failures);
    EXPECT_EQ(Format(4), failures == 2 ? 0 : FormatResult::kDiskBad) << failures;
  }
}

TEST_F(FormatFloppyTest, DasdTypeByMediaType) {
  struct Case {
    DriveType drive;
    int media;
    uint8_t dasd;
  };
  // The same 360 KB media gives type 1 in its own drive, from the table's column without a change
  // line, and type 2 in a 1.2 MB drive, which has one.
  for (const Case& c : {Case{DriveType::k360K, 1, 1}, Case{DriveType::k1200K, 1, 2}, Case{DriveType::k1200K, 2, 3},
                        Case{DriveType::k720K, 3, 4}, Case{DriveType::k1440K, 3, 4},
                        Case{DriveType::k1440K, 4, 4}}) {
    bios.AttachDrive(0, c.drive, image);
    EXPECT_EQ(Format(c.media), 0) << c.media;
    EXPECT_EQ(bios.DasdType(0), c.dasd) << c.media;
  }
}

TEST_F(FormatFloppyTest, BadSectorInTheSystemAreaEndsWithDiskBad) {
  struct Case {
    int track, head, sector;
  };
  // 1.44 MB: boot sector, FAT, root directory, and the first data sector (number 34).
  for (const Case& c : {Case{0, 0, 1}, Case{0, 0, 5}, Case{0, 1, 12}, Case{0, 1, 16}}) {
    bios.AttachDrive(0, DriveType::k1440K, image);
    bios.InjectBadSector(0, c.track, c.head, c.sector);
    EXPECT_EQ(Format(4), FormatResult::kDiskBad) << c.head << "/" << c.sector;
    EXPECT_EQ(calls.back(), (Call{253, 79, 4}));
  }
  bios.AttachDrive(0, DriveType::k1440K, image);
  bios.InjectBadSector(0, 0, 1, 17);  // number 35: cluster 3
  EXPECT_EQ(Format(4), 0);
}

TEST_F(FormatFloppyTest, DriveAndMediaChecks) {
  struct Case {
    std::optional<DriveType> drive;
    int media;
    uint8_t result;
    // Whether the progress callback is expected at all: not for a media type outside 1 to 4, but
    // it is when the type is valid and the drive cannot take it or is absent.
    bool called;
  };
  for (const Case& c : {Case{DriveType::k1440K, 0, 254, false}, Case{DriveType::k1440K, 5, 254, false},
                        Case{DriveType::k360K, 2, 254, true}, Case{DriveType::k720K, 4, 254, true},
                        Case{DriveType::k1200K, 3, 254, true}, Case{DriveType::k1440K, 1, 254, true},
                        Case{std::nullopt, 4, 254, true}}) {
    // Detached first so that the row without a drive really runs without one.
    bios.DetachDrive(0);
    if (c.drive) bios.AttachDrive(0, *c.drive, image);
    EXPECT_EQ(Format(c.media), c.result);
    EXPECT_EQ(!calls.empty(), c.called);
    if (c.called) {
      EXPECT_EQ(calls.back().value, c.result);
    }
  }
  bios.AttachDrive(0, DriveType::k1440K, image);
  // Drive numbers run from 0 to 7, so 8 is refused before the first callback.
  EXPECT_EQ(Format(4, 0, "X", 8), 254);
  EXPECT_TRUE(calls.empty());
}

TEST_F(FormatFloppyTest, AtClassMachinesNeedTheChangeLineForHighDensityMedia) {
  bios.AttachDrive(0, DriveType::k1440K, image);
  // Without the change line the table's first column applies, which allows only media type 1. Both
  // types that this drive takes are therefore refused.
  bios.SetChangeLine(0, false);
  EXPECT_EQ(Format(4), FormatResult::kInvalidMediaType);
  EXPECT_EQ(Format(3), FormatResult::kInvalidMediaType);
  EXPECT_EQ(calls.back(), (Call{251, 79, 4}));
  machine.dosMajorVersion = 2;  // before DOS 3 the DASD steps are skipped
  EXPECT_EQ(Format(4), 0);
}

TEST_F(FormatFloppyTest, DiskAndMemoryFailures) {
  bios.AttachDrive(0, DriveType::k1440K, image);
  ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
  // A BIOS status from formatting a track is passed on unchanged: write protection arrives in the
  // finish call as 3.
  EXPECT_EQ(Format(4), disk::BiosStatus::kWriteProtected);
  EXPECT_EQ(calls.back(), (Call{3, 79, 4}));
  std::filesystem::remove(image);
  EXPECT_EQ(Format(4), disk::BiosStatus::kTimeout);
  // The first value is one byte short for the first buffer, the second one byte short for the
  // last.
  for (uint32_t memory : {4607u, 4608u + 72u + 511u}) {
    machine.largestFreeBlock = memory;
    EXPECT_EQ(Format(4), FormatResult::kNoMemory);
    EXPECT_EQ(calls.back(), (Call{255, 79, 4}));
  }
  // Exactly enough memory, so the run gets as far as the drive.
  machine.largestFreeBlock = 4608 + 72 + 512;
  EXPECT_EQ(Format(4), disk::BiosStatus::kTimeout);  // past the buffers: the disk is still missing
}

}  // namespace
}  // namespace kirva::backup
