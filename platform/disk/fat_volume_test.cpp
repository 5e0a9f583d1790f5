/*
 * Runs FatVolume over a real image file and judges the result from two sides: through the volume's
 * own calls, and through mtools and fsck.fat, which read the same image independently. The fixture
 * stacks scratch directory, image, BIOS, block device and volume, and its helpers write, read and
 * list through the volume or fetch a file with mcopy. Several tests alter the image file between
 * two calls to play a disk swap, a missing disk or a damaged FAT, and rely on the volume looking
 * at the medium again at its next operation. The name and pattern test at the end needs no disk.
 */
#include "platform/disk/fat_volume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/byte_fields.h"
#include "platform/disk/image_test_support.h"

namespace kirva::disk {
namespace {

using testing::FsckComplaints;
using testing::HaveTool;
using testing::PatternBytes;
using testing::Quote;
using testing::ReadWholeFile;
using testing::RunCommand;
using testing::ScratchDir;
using testing::WriteWholeFile;

// A drive A: holding an image that mformat made, with a volume over it.
class FatVolumeTest : public ::testing::Test {
 protected:
  // The fixed clock keeps the stamps of new files independent of the host's time, so a test can
  // tell a stamp it set itself from one the volume supplied.
  void SetUp() override {
    if (!HaveTool("mformat") || !HaveTool("fsck.fat")) GTEST_SKIP() << "mtools or dosfstools missing";
    Format(image, "1440");
    bios.AttachDrive(0, DriveType::k1440K, image);
    volume.SetClock([] { return DosDateTime{0x5A21, 0x6000}; });  // 1 Jan 2025, 12:00
  }
  // The label DATA takes an entry of the root directory, which the listing and root capacity tests
  // count on. A failing ASSERT leaves only this function, not the test that called it.
  void Format(const std::string& path, const std::string& kb) {
    std::filesystem::remove(path);
    ASSERT_EQ(RunCommand("mformat -C -i " + Quote(path) + " -f " + kb + " -v DATA ::").exitCode, 0);
  }
  void ExpectClean() {
    EXPECT_EQ(FsckComplaints(image), "");
  }
  // Uses EXPECT throughout because ASSERT cannot stand in a function that returns a value. The
  // data comes back unchanged so that a caller can keep it as the expected contents.
  std::vector<uint8_t> PutFile(const std::string& path, const std::vector<uint8_t>& data) {
    int h = -1;
    EXPECT_EQ(volume.Create(path, 0, h), FatStatus::kOk);
    uint32_t done = 0;
    EXPECT_EQ(volume.Write(h, data.data(), static_cast<uint32_t>(data.size()), done), FatStatus::kOk);
    EXPECT_EQ(done, data.size());
    EXPECT_EQ(volume.Close(h), FatStatus::kOk);
    return data;
  }
  // A failed open gives an empty vector, just like an empty file, and a read error ends the loop
  // with the bytes read before it. With 700-byte reads the second one starts 188 bytes into the
  // second sector, so reads that begin and end inside a sector are exercised too.
  std::vector<uint8_t> GetFile(const std::string& path) {
    int h = -1;
    if (volume.Open(path, FileAccess::kRead, h) != FatStatus::kOk) return {};
    std::vector<uint8_t> out;
    uint8_t buf[700];
    uint32_t done = 0;
    while (volume.Read(h, buf, sizeof buf, done) == FatStatus::kOk && done > 0) out.insert(out.end(), buf, buf + done);
    volume.Close(h);
    return out;
  }
  std::vector<uint8_t> MtoolsGet(const std::string& dosPath) {
    const std::string out = dir.File("out.bin");
    // Removed first so that a failed copy cannot pass off the bytes of an earlier call as its own.
    std::filesystem::remove(out);
    EXPECT_EQ(RunCommand("mcopy -n -i " + Quote(image) + " " + Quote("::" + dosPath) + " " + Quote(out)).exitCode, 0);
    return ReadWholeFile(out);
  }
  // Ends at the first status other than kOk, so a disk error gives a shorter list just as
  // kNoMoreFiles does.
  std::vector<std::string> List(const std::string& pattern, uint8_t attributes) {
    std::vector<std::string> names;
    FatSearch s;
    FileInfo info;
    for (FatStatus st = volume.FindFirst(pattern, attributes, s, info); st == FatStatus::kOk;
         st = volume.FindNext(s, info)) {
      names.push_back(info.name);
    }
    return names;
  }

  // The order of these members matters: each one after the first is built from one above it, and
  // destruction runs backwards, so the volume goes before the device it refers to.
  ScratchDir dir;
  std::string image = dir.File("a.img");
  FloppyBios bios;
  FloppyBlockDevice device{bios, 0};
  FatVolume volume{device};
};

TEST_F(FatVolumeTest, FilesWrittenHereReadBackWithMtools) {
  // \DATA ends up with 24 entries: the two dot entries, DEEP, ODD.BIN and F0 to F19. A 512-byte
  // cluster holds 16, so the directory needs a second one.
  ASSERT_EQ(volume.MakeDirectory("\\DATA"), FatStatus::kOk);
  ASSERT_EQ(volume.MakeDirectory("\\DATA\\DEEP"), FatStatus::kOk);
  std::map<std::string, std::vector<uint8_t>> files;
  // The sizes sit around the cluster borders: 0 needs no cluster, 512 fills one exactly, 513
  // spills one byte into a second and 4097 one byte into a ninth.
  const std::vector<std::pair<std::string, size_t>> cases{
      {"\\EMPTY.TXT", 0},           {"\\one.b", 1},         {"\\SECTOR.BIN", 512},
      {"\\DATA\\ODD.BIN", 513},     {"\\DATA\\DEEP\\BIG.DAT", 300000},
      {"\\KIRVA\xFF\xFF\xFF.BAK", 4097}};
  for (const auto& [path, size] : cases) files[path] = PutFile(path, PatternBytes(size, static_cast<uint32_t>(size)));
  // Enough entries to make the subdirectory grow past its first cluster.
  for (int i = 0; i < 20; ++i) PutFile("\\DATA\\F" + std::to_string(i), PatternBytes(10, i));
  ExpectClean();
  for (const auto& [path, data] : files) {
    std::string dosPath = path;
    for (char& c : dosPath) c = c == '\\' ? '/' : c;
    // The volume stores names in upper case, so mtools is asked for the stored form.
    if (path == "\\one.b") dosPath = "/ONE.B";
    if (dosPath.starts_with("/KIRVA")) dosPath = "/KIRVA*.BAK";  // FFh is no character on the host
    EXPECT_EQ(MtoolsGet(dosPath), data) << dosPath;
  }
  EXPECT_EQ(GetFile("\\DATA\\DEEP\\BIG.DAT"), files["\\DATA\\DEEP\\BIG.DAT"]);
  EXPECT_EQ(List("\\DATA\\F1?", 0).size(), 11u);  // F1 and F10 to F19
}

// The opposite direction: mtools writes and the volume reads. The odd 200001 bytes end 321 bytes
// into the last cluster, so the size in the entry, not the chain length, must end the read.
TEST_F(FatVolumeTest, FilesPutOnWithMtoolsReadIdentical) {
  const std::vector<uint8_t> big = PatternBytes(200001, 7);
  const std::vector<uint8_t> small = PatternBytes(33, 8);
  WriteWholeFile(dir.File("big.dat"), big);
  WriteWholeFile(dir.File("SMALL.TXT"), small);
  ASSERT_EQ(RunCommand("mmd -i " + Quote(image) + " ::/SUB").exitCode, 0);
  ASSERT_EQ(RunCommand("mcopy -i " + Quote(image) + " " + Quote(dir.File("big.dat")) + " ::/SUB/BIG.DAT").exitCode, 0);
  ASSERT_EQ(RunCommand("mcopy -i " + Quote(image) + " " + Quote(dir.File("SMALL.TXT")) + " ::/").exitCode, 0);
  EXPECT_EQ(GetFile("\\SUB\\BIG.DAT"), big);
  // Neither the lower case nor the missing leading backslash may matter; the path still starts at
  // the root.
  EXPECT_EQ(GetFile("small.txt"), small);
  // Mask 37h has the directory bit but not 08h, so SUB is listed and the label DATA is not.
  EXPECT_EQ(List("\\*.*", 0x37), (std::vector<std::string>{"SUB", "SMALL.TXT"}));
  EXPECT_EQ(List("\\SUB\\*.*", 0x10), (std::vector<std::string>{".", "..", "BIG.DAT"}));
  std::string label;
  EXPECT_EQ(volume.GetLabel(label), FatStatus::kOk);
  EXPECT_EQ(label, "DATA");

  // A long name keeps its long-name entries in front of the short one; they go with it.
  ASSERT_EQ(RunCommand("mcopy -i " + Quote(image) + " " + Quote(dir.File("SMALL.TXT")) + " ::/Long.Name.Text").exitCode, 0);
  // Mask 0 leaves out SUB and the label. What remains is SMALL.TXT and, second, the short name
  // mtools chose for the long one, which the test takes from the list instead of assuming its
  // spelling.
  const std::vector<std::string> names = List("\\*.*", 0);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(GetFile("\\" + names[1]), small);
  EXPECT_EQ(volume.Rename("\\" + names[1], "\\SUB\\MOVED.TXT"), FatStatus::kOk);
  EXPECT_EQ(volume.Delete("\\SMALL.TXT"), FatStatus::kOk);
  ExpectClean();
  // The file was moved, so a match for "Long" in the root would mean that parts of its long name
  // had stayed behind there.
  EXPECT_EQ(RunCommand("mdir -b -i " + Quote(image) + " ::/").output.find("Long"), std::string::npos);
}

// The root directory has a fixed size and cannot grow like a subdirectory, so running out of
// entries is an error even with the data area empty.
TEST_F(FatVolumeTest, TheRootDirectoryHoldsItsEntriesAndNoMore) {
  int h = -1;
  for (int i = 1; i < 224; ++i) {  // the label takes the first of the 224 entries
    ASSERT_EQ(volume.Create("\\F" + std::to_string(i), 0, h), FatStatus::kOk) << i;
    ASSERT_EQ(volume.Close(h), FatStatus::kOk);
  }
  EXPECT_EQ(volume.Create("\\ONEMORE", 0, h), FatStatus::kAccessDenied);
  EXPECT_EQ(volume.MakeDirectory("\\DIR"), FatStatus::kAccessDenied);
  ASSERT_EQ(volume.Delete("\\F100"), FatStatus::kOk);
  ASSERT_EQ(volume.MakeDirectory("\\DIR"), FatStatus::kOk);  // in the freed entry
  FreeSpace free;
  ASSERT_EQ(volume.GetFreeSpace(free), FatStatus::kOk);
  // The files are empty and own no clusters; the one missing from the total belongs to \DIR, whose
  // dot entries need a place.
  EXPECT_EQ(free.freeClusters, free.totalClusters - 1);
  ExpectClean();
}

TEST_F(FatVolumeTest, DiskFilledToTheLastByteStaysConsistent) {
  FreeSpace free;
  ASSERT_EQ(volume.GetFreeSpace(free), FatStatus::kOk);
  // On this disk that is 2880 sectors less the 33 in front of the data area, or 2847 clusters of
  // one sector: 1457664 bytes.
  const uint32_t capacity = free.freeClusters * free.sectorsPerCluster * free.bytesPerSector;
  const std::vector<uint8_t> data = PatternBytes(capacity + 1000, 3);
  int h = -1;
  ASSERT_EQ(volume.Create("\\FULL.DAT", 0, h), FatStatus::kOk);
  uint32_t done = 0;
  // Stopping at 700 bytes makes the big write start in the middle of the second cluster, so it has
  // to fill a partly used cluster before adding new ones.
  ASSERT_EQ(volume.Write(h, data.data(), 700, done), FatStatus::kOk);
  ASSERT_EQ(volume.Write(h, data.data() + 700, static_cast<uint32_t>(data.size() - 700), done), FatStatus::kOk);
  EXPECT_EQ(done + 700, capacity);
  // A full disk is no error status: the call returns kOk and only the count of 0 tells the caller.
  ASSERT_EQ(volume.Write(h, data.data(), 10, done), FatStatus::kOk);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(volume.Close(h), FatStatus::kOk);
  ExpectClean();
  EXPECT_EQ(MtoolsGet("/FULL.DAT"), std::vector<uint8_t>(data.begin(), data.begin() + capacity));
  // No room for another entry's data, but the entry itself fits; freeing gives the space back.
  h = -1;
  ASSERT_EQ(volume.Create("\\MORE.DAT", 0, h), FatStatus::kOk);
  ASSERT_EQ(volume.Write(h, data.data(), 1, done), FatStatus::kOk);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(volume.Close(h), FatStatus::kOk);
  ASSERT_EQ(volume.Delete("\\FULL.DAT"), FatStatus::kOk);
  ASSERT_EQ(volume.GetFreeSpace(free), FatStatus::kOk);
  EXPECT_EQ(free.freeClusters * 512u, capacity);
  ExpectClean();
}

TEST_F(FatVolumeTest, SeekTruncateRenameDeleteAndAttributes) {
  PutFile("\\A.TXT", PatternBytes(5000, 1));
  int h = -1;
  ASSERT_EQ(volume.Open("\\A.TXT", FileAccess::kReadWrite, h), FatStatus::kOk);
  uint32_t done = 0;
  ASSERT_EQ(volume.SetPosition(h, 1000), FatStatus::kOk);
  ASSERT_EQ(volume.Write(h, nullptr, 0, done), FatStatus::kOk);  // truncate at 1000
  // Byte 1000 lies 488 bytes into the second cluster, which the truncated file keeps. Its old
  // bytes 1000 to 1023 must therefore be cleared as well as the clusters added for the gap.
  ASSERT_EQ(volume.SetPosition(h, 3000), FatStatus::kOk);
  const uint8_t tail[3] = {7, 8, 9};
  ASSERT_EQ(volume.Write(h, tail, 3, done), FatStatus::kOk);  // the gap reads as zeros
  // Set before Close on a handle that has written, so closing must not put the clock's stamp over
  // it.
  ASSERT_EQ(volume.SetFileTime(h, DosDateTime{0x4A21, 0x1234}), FatStatus::kOk);
  ASSERT_EQ(volume.Close(h), FatStatus::kOk);
  std::vector<uint8_t> expected = PatternBytes(5000, 1);
  expected.resize(3003, 0);
  std::fill(expected.begin() + 1000, expected.begin() + 3000, 0);
  expected[3000] = 7, expected[3001] = 8, expected[3002] = 9;
  EXPECT_EQ(GetFile("\\A.TXT"), expected);
  FileInfo info;
  ASSERT_EQ(volume.GetInfo("\\A.TXT", info), FatStatus::kOk);
  EXPECT_EQ(info.date, 0x4A21);
  EXPECT_EQ(info.time, 0x1234);
  // The file was created with attributes 0; the archive bit comes from the volume.
  EXPECT_EQ(info.attributes, FileAttribute::kArchive);

  ASSERT_EQ(volume.MakeDirectory("\\SUB"), FatStatus::kOk);
  // A rename across directories moves the entry; the contents must stay the same under the new
  // path.
  EXPECT_EQ(volume.Rename("\\A.TXT", "\\SUB\\B.TXT"), FatStatus::kOk);
  EXPECT_EQ(volume.Open("\\A.TXT", FileAccess::kRead, h), FatStatus::kFileNotFound);
  EXPECT_EQ(GetFile("\\SUB\\B.TXT"), expected);
  PutFile("\\C.TXT", {1});
  // A rename never replaces an existing file: both C.TXT and B.TXT are used again further down.
  EXPECT_EQ(volume.Rename("\\C.TXT", "\\SUB\\B.TXT"), FatStatus::kAccessDenied);
  EXPECT_EQ(volume.Rename("\\SUB", "\\D\\SUB"), FatStatus::kPathNotFound);

  ASSERT_EQ(volume.SetAttributes("\\C.TXT", FileAttribute::kReadOnly | FileAttribute::kHidden), FatStatus::kOk);
  EXPECT_EQ(volume.Open("\\C.TXT", FileAccess::kWrite, h), FatStatus::kAccessDenied);
  EXPECT_EQ(volume.Delete("\\C.TXT"), FatStatus::kAccessDenied);
  EXPECT_EQ(volume.SetAttributes("\\C.TXT", FileAttribute::kDirectory), FatStatus::kAccessDenied);
  EXPECT_EQ(List("\\*.*", 0), (std::vector<std::string>{}));  // hidden files need the hidden bit
  EXPECT_EQ(List("\\*.*", FileAttribute::kHidden), (std::vector<std::string>{"C.TXT"}));
  EXPECT_EQ(List("\\*.*", FileAttribute::kLabel), (std::vector<std::string>{"DATA"}));
  // Clearing the read-only bit is what lets the delete on the next line succeed where the earlier
  // one was refused.
  ASSERT_EQ(volume.SetAttributes("\\C.TXT", 0), FatStatus::kOk);
  EXPECT_EQ(volume.Delete("\\C.TXT"), FatStatus::kOk);

  EXPECT_EQ(volume.RemoveDirectory("\\SUB"), FatStatus::kAccessDenied);  // not empty
  ASSERT_EQ(volume.Delete("\\SUB\\B.TXT"), FatStatus::kOk);
  EXPECT_EQ(volume.RemoveDirectory("\\SUB"), FatStatus::kOk);
  // With the directory gone the answer is kPathNotFound, whereas a missing file in an existing
  // directory gives kFileNotFound.
  EXPECT_EQ(volume.Open("\\SUB\\B.TXT", FileAccess::kRead, h), FatStatus::kPathNotFound);
  FreeSpace free;
  ASSERT_EQ(volume.GetFreeSpace(free), FatStatus::kOk);
  // The root takes no clusters, so with the files and \SUB removed the whole data area must be
  // free again; a lost chain would show here.
  EXPECT_EQ(free.freeClusters, free.totalClusters);
  ExpectClean();
}

// Takes one drive through its bad states without attaching it again: no image, an image of no
// bytes, one of the right size without a boot sector, a good disk and finally a read-only one.
TEST_F(FatVolumeTest, MissingUnformattedAndWriteProtectedDisks) {
  int h = -1;
  std::filesystem::remove(image);
  EXPECT_EQ(volume.Create("\\X", 0, h), FatStatus::kNotReady);
  WriteWholeFile(image, {});
  EXPECT_EQ(volume.Create("\\X", 0, h), FatStatus::kGeneralFailure);
  // 1474560 bytes is the 1.44 MB size, so the sectors can be read and it is their contents that
  // fail the mount.
  WriteWholeFile(image, std::vector<uint8_t>(1474560, 0));
  FatSearch s;
  FileInfo info;
  EXPECT_EQ(volume.FindFirst("\\*.*", 0x37, s, info), FatStatus::kGeneralFailure);

  Format(image, "1440");
  // A freshly formatted disk holds just its label, which mask 37h does not ask for.
  EXPECT_EQ(volume.FindFirst("\\*.*", 0x37, s, info), FatStatus::kNoMoreFiles);
  PutFile("\\KEEP.TXT", {1, 2, 3});
  ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
  EXPECT_EQ(volume.Create("\\!@#$%^.)_(", 0, h), FatStatus::kWriteProtected);
  EXPECT_EQ(volume.Delete("\\KEEP.TXT"), FatStatus::kWriteProtected);
  // Write protection stops changes only; the file that could not be deleted still reads back
  // whole.
  EXPECT_EQ(GetFile("\\KEEP.TXT"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(FatVolumeTest, ChangedDiskIsNoticedBeforeTheNextOperation) {
  PutFile("\\OLD.TXT", {1, 2, 3});
  int h = -1;
  ASSERT_EQ(volume.Open("\\OLD.TXT", FileAccess::kRead, h), FatStatus::kOk);
  // Another disk goes in: a different image file now sits at the path.
  const std::string other = dir.File("b.img");
  Format(other, "720");
  WriteWholeFile(dir.File("n.txt"), {9, 9});
  ASSERT_EQ(RunCommand("mcopy -i " + Quote(other) + " " + Quote(dir.File("n.txt")) + " ::/NEW.TXT").exitCode, 0);
  // Renaming over the image swaps the file under the path the drive is attached to, so the drive
  // itself stays as it was.
  std::filesystem::rename(other, image);
  uint8_t buf[8];
  uint32_t done = 0;
  EXPECT_EQ(volume.Read(h, buf, 8, done), FatStatus::kInvalidDiskChange);
  // A handle from the old disk can still be closed, otherwise its owner could never give it back.
  EXPECT_EQ(volume.Close(h), FatStatus::kOk);
  EXPECT_EQ(GetFile("\\NEW.TXT"), (std::vector<uint8_t>{9, 9}));
  BootParameters p;
  ASSERT_EQ(volume.GetParameters(p), FatStatus::kOk);
  // 1440 sectors of 512 bytes make 720 KB: the parameters come from the disk now in the drive, not
  // from the drive's own 1.44 MB type.
  EXPECT_EQ(p.totalSectors, 1440u);
  // The same image changed by another program counts as a change too.
  ASSERT_EQ(RunCommand("mdel -i " + Quote(image) + " ::/NEW.TXT").exitCode, 0);
  EXPECT_EQ(volume.Open("\\NEW.TXT", FileAccess::kRead, h), FatStatus::kFileNotFound);
  // Writing right after the foreign change shows that the FAT was read again; allocating from a
  // stale copy would leave something for fsck.fat to report.
  PutFile("\\AFTER.TXT", {4});
  ExpectClean();
}

TEST_F(FatVolumeTest, BadSectorUnderAFileIsReportedAndLeavesTheDiskConsistent) {
  PutFile("\\A.DAT", PatternBytes(2000, 5));
  // The first data sector of a 1.44 MB disk is sector 33: track 0, head 1, sector 16.
  bios.InjectBadSector(0, 0, 1, 16);
  // Opening needs only the directory, so it works; the first read then fails and GetFile returns
  // nothing.
  EXPECT_EQ(GetFile("\\A.DAT").size(), 0u);
  int h = -1;
  ASSERT_EQ(volume.Open("\\A.DAT", FileAccess::kRead, h), FatStatus::kOk);
  uint8_t buf[16];
  uint32_t done = 0;
  EXPECT_EQ(volume.Read(h, buf, 16, done), FatStatus::kCrcError);
  volume.Close(h);
  // Writing onto a bad sector fails, keeps what was written before it and no cluster beyond.
  bios.InjectBadSector(0, 1, 0, 4);  // sector 39: cluster 8, the third of the next file
  h = -1;
  ASSERT_EQ(volume.Create("\\B.DAT", 0, h), FatStatus::kOk);
  const std::vector<uint8_t> data = PatternBytes(4000, 6);
  // The BIOS reports an injected bad sector as a CRC error when reading but as sector not found
  // when writing.
  EXPECT_EQ(volume.Write(h, data.data(), 4000, done), FatStatus::kSectorNotFound);
  // A.DAT's 2000 bytes take clusters 2 to 5, so B.DAT starts at cluster 6. Clusters 6 and 7 are
  // written and 8 fails, which leaves 2 × 512 = 1024 bytes.
  EXPECT_EQ(done, 1024u);
  volume.Close(h);
  ExpectClean();
  // The bad sectors exist only in the emulated drive, so mtools and fsck.fat read the image file
  // without errors.
  EXPECT_EQ(MtoolsGet("/B.DAT"), std::vector<uint8_t>(data.begin(), data.begin() + 1024));
}

TEST_F(FatVolumeTest, ADirectoryWhoseChainLoopsEndsInsteadOfHanging) {
  // \D fills its one cluster (one sector: ".", ".." and 14 files), so no entry ends it.
  ASSERT_EQ(volume.MakeDirectory("\\D"), FatStatus::kOk);
  for (int i = 0; i < 14; ++i) PutFile("\\D\\F" + std::to_string(i), {});
  std::optional<uint16_t> cluster;
  std::vector<uint8_t> img = ReadWholeFile(image);
  // The root follows the boot sector and two FAT copies of nine sectors: 1 + 2 × 9 = 19.
  const size_t root = 512 * 19;
  for (size_t at = root; at < root + 224 * 32; at += 32) {
    // The attribute test is needed because the label DATA also starts with D. Offset 26 of an
    // entry holds its first cluster.
    if (img[at] == 'D' && img[at + 11] == FileAttribute::kDirectory) cluster = ReadU16(img, at + 26);
  }
  ASSERT_TRUE(cluster);
  // Both FAT copies: the directory's cluster points back at itself.
  for (size_t fat : {512u, 512u * 10}) {
    // A FAT12 entry takes one and a half bytes. Cluster 2 starts at byte 3 and uses the low 12
    // bits of the word there; cluster 3 starts at byte 4 and uses the high 12. The other four bits
    // belong to a neighbour and are kept.
    const size_t at = fat + size_t{*cluster} * 3 / 2;
    uint16_t word = *ReadU16(img, at);
    word = (*cluster & 1) ? static_cast<uint16_t>((word & 0x000F) | (*cluster << 4))
                          : static_cast<uint16_t>((word & 0xF000) | *cluster);
    WriteU16(img, at, word);
  }
  // The volume had already mounted the intact disk; rewriting the file makes it a changed disk, so
  // the next call reads the looped FAT.
  WriteWholeFile(image, img);

  int h = -1;
  EXPECT_EQ(volume.Open("\\D\\MISSING", FileAccess::kRead, h), FatStatus::kFileNotFound);
  // Which error comes back is left open; what counts is that the search for a free entry ends and
  // fails.
  EXPECT_NE(volume.Create("\\D\\NEW", 0, h), FatStatus::kOk);
  EXPECT_EQ(volume.RemoveDirectory("\\D"), FatStatus::kAccessDenied);
  EXPECT_EQ(ReadWholeFile(image), img);  // nothing was changed on the way
}

// Covers the conversions without a disk: plain names are upper-cased and cut to 8.3, while
// wildcards, spaces and separators are refused.
TEST(FatNameTest, NamesAndPatterns) {
  EXPECT_EQ(ShortNameText(*ToShortName("readme.txt")), "README.TXT");
  EXPECT_EQ(ShortNameText(*ToShortName("LONGFILENAME.TEXT")), "LONGFILE.TEX");
  EXPECT_EQ(ShortNameText(*ToShortName("NOEXT")), "NOEXT");
  EXPECT_EQ(ShortNameText(*ToShortName("..")), "..");
  for (const char* bad : {"", ".TXT", "A*B", "A?", "A B", "A+B", "A\\B"}) EXPECT_FALSE(ToShortName(bad)) << bad;
  const auto all = *ToPattern("*.*");
  // The question mark stands for one position: KIRVA1 fits, KIRVA12 is a character too long.
  const auto bak = *ToPattern("KIRVA?.B*");
  EXPECT_TRUE(MatchesPattern(all, *ToShortName("X")));
  EXPECT_TRUE(MatchesPattern(bak, *ToShortName("kirva1.bak")));
  EXPECT_FALSE(MatchesPattern(bak, *ToShortName("KIRVA12.BAK")));
  // A star without a dot leaves the extension blank, so it matches only names that have none.
  EXPECT_FALSE(MatchesPattern(*ToPattern("*"), *ToShortName("A.TXT")));
  // The text is taken as eleven fixed positions: the first eight, "KV BACKU", are the name and the
  // P falls into the extension.
  EXPECT_EQ(ShortNameText(ShortNameFrom("KV BACKUP  ")), "KV BACKU.P");
}

}  // namespace
}  // namespace kirva::disk
