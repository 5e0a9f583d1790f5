// Backup sets written and read across simulated disks.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>
#include <string>

#include "tools/backup/set_format/volume_check.h"
#include "tools/backup/set_format/volume_test_support.h"

namespace kirva {
namespace {

using namespace backup_format;
using backup_test::SimDisk;
using backup_test::SimulatedDisks;
using backup_test::TestBackup;
using backup_test::TestRestore;

constexpr int32_t kSetDate = 143706;  // 15 June 1993
constexpr int32_t kSetTime = 37815;   // 10:30:15
// The simulated disks look files up by exact path, so this must equal the name the engines build
// for the directory A:\.
const std::string kVolume = "A:\\KIRVA\xFF\xFF\xFF.BAK";

// Makes one entry for each given stream size, reusing the four names in turn when there are more
// sizes than names.
BackupFileTable SampleTable(const std::vector<int32_t>& compressed_sizes) {
  BackupFileTable table;
  const char* names[] = {"KIRVA_1.DAT", "KIRVA_1.IDX", "KIRVARPT.DAT", "BIN\\KIRVACLR.DAT"};
  for (size_t i = 0; i < compressed_sizes.size(); ++i) {
    BackupFileEntry e;
    e.name = names[i % 4];
    // The upper half is the packed DOS date 11 January 1993 and the lower half a time of 2 * i
    // seconds, so EntryIsSound accepts the stamp.
    e.file_time = 0x1A2B0000u + static_cast<uint32_t>(i);
    e.uncompressed_size = compressed_sizes[i] * 3;
    e.compressed_size = compressed_sizes[i];
    e.attributes = 0x20;
    e.flags = kEntryStored;
    // Each entry gets a different sum made of four unlike bytes, so swapped entries or a wrong
    // byte order show up in ExpectTable.
    e.check_sum = 0x01020304u * static_cast<uint32_t>(i + 1);
    table.push_back(e);
  }
  return table;
}

// The set header's total: the sum of the entries' uncompressed sizes, as a reader demands.
int32_t TotalSize(const BackupFileTable& table) {
  int32_t total = 0;
  for (const auto& e : table) total += e.uncompressed_size;
  return total;
}

// Seeding with the size makes the bytes repeatable from run to run. They need not be valid
// compressed data, because these tests never decode a stream.
std::vector<uint8_t> Payload(size_t size) {
  std::mt19937 rng(static_cast<uint32_t>(size));
  std::vector<uint8_t> p(size);
  for (auto& b : p) b = static_cast<uint8_t>(rng());
  return p;
}

// Keeps the simulated disks between Write and Read, so a test can inspect, damage or add volumes
// in between. Both helpers build their engine locally and copy its results into the fixture before
// it goes away.
class VolumeSet : public ::testing::Test {
 protected:
  // Writes a set of `table` and `payload` (the compressed streams) as the backup does: the
  // provisional header in volume 1, the streams, the last volume closed with its stamp, volume
  // 1 reinserted and checked, the final header. Returns the status code.
  uint16_t Write(std::vector<size_t> capacities, bool removable, const BackupFileTable& table,
                 const std::vector<uint8_t>& payload) {
    disks_.disks.clear();
    for (size_t c : capacities) disks_.disks.push_back(SimDisk{c, {}, 0, 0});
    // On removable media the drive starts empty because TestBackup::NextVolume moves to the next
    // disk before opening it, which makes disk 0 the first. A fixed disk is in place from the
    // start and is never changed.
    disks_.inserted = removable ? -1 : 0;
    TestBackup backup(disks_, removable);
    backup.destination_directory() = "A:\\";
    backup.set_header().set_date = kSetDate;
    backup.set_header().set_time = kSetTime;
    backup.set_header().source_directory = "C:\\KIRVA\\";
    backup.table() = table;
    // While the streams are being written their sizes and check sums are not yet known, so the
    // provisional table holds zeros there. The full table is put back before RewriteSetHeader and
    // takes up the same number of bytes.
    for (auto& e : backup.table()) {
      e.compressed_size = 0;
      e.check_sum = 0;
    }
    backup.set_header().entry_count = static_cast<uint16_t>(table.size());
    backup.set_header().total_size = TotalSize(table);
    backup.WriteStream(payload.data(), payload.size());
    backup.table() = table;
    backup.CloseVolume(true);
    // With a single volume, disk 0 is still in the drive. After several volumes the last disk is
    // there, so the first one has to go back in before its header can be rewritten.
    if (backup.volume_number() > 1 && backup.status().ok()) {
      disks_.inserted = 0;
      EXPECT_TRUE(backup.CheckVolume(1));
    }
    backup.RewriteSetHeader();
    written_bytes_ = backup.compressed_bytes_written();
    return backup.status().code();
  }

  // Reads the header, the table and `payload_size` bytes of streams; returns the status.
  uint16_t Read(bool removable, std::vector<int> order, size_t payload_size) {
    TestRestore restore(disks_, removable, std::move(order));
    restore.source_directory() = "A:\\";
    // For removable media the reader's NextVolume chooses the disk from `order`, so nothing is
    // inserted here.
    if (!removable) disks_.inserted = 0;
    restore.ReadSetHeader();
    header_ = restore.set_header();
    table_ = restore.table();
    // If the header or table failed, ReadStream returns at once and the payload stays all zeros;
    // the status returned is then the one from ReadSetHeader.
    payload_.assign(payload_size, 0);
    restore.ReadStream(payload_.data(), payload_.size());
    rejected_ = restore.rejected;
    return restore.status().code();
  }

  // Lays a logical stream onto disks directly, volume 1 taking `first` bytes and every
  // further volume a header and up to `per_volume` more.
  void Lay(const std::vector<uint8_t>& logical, size_t first, size_t per_volume) {
    disks_.disks.clear();
    size_t at = 0;
    for (uint16_t volume = 1; at < logical.size(); ++volume) {
      SimDisk disk;
      auto& bytes = disk.files[kVolume].bytes;
      // Volume 1 gets no separate header because the logical stream starts with the set header,
      // whose first 44 bytes serve as the header of volume 1.
      if (volume > 1) {
        const auto h = BuildVolumeHeader(volume, kSetDate, kSetTime);
        bytes.assign(h.begin(), h.end());
      }
      const size_t n = std::min(volume == 1 ? first : per_volume, logical.size() - at);
      bytes.insert(bytes.end(), logical.begin() + static_cast<ptrdiff_t>(at),
                   logical.begin() + static_cast<ptrdiff_t>(at + n));
      at += n;
      disks_.disks.push_back(disk);
    }
  }

  // Builds the stream as it would be if no volume ended: the final set header, the table, then the
  // payload. Lay cuts it wherever a test wants.
  std::vector<uint8_t> Logical(const BackupFileTable& table, const std::vector<uint8_t>& payload) {
    BackupSetHeader h;
    h.set_date = kSetDate;
    h.set_time = kSetTime;
    h.entry_count = static_cast<uint16_t>(table.size());
    h.complete = 1;
    // The count stays 1 even when Lay spreads the stream over more volumes. Only CheckSetEnd
    // compares it with the volumes read, and Read does not call that.
    h.volume_count = 1;
    h.total_size = TotalSize(table);
    const auto header = EncodeSetHeader(h);
    std::vector<uint8_t> logical(header.begin(), header.end());
    for (const auto& e : table) AppendFileEntry(e, false, logical);
    logical.insert(logical.end(), payload.begin(), payload.end());
    return logical;
  }

  // Indexing the map creates an empty file when the disk has none, so a volume that was never
  // written shows up as size 0.
  std::vector<uint8_t>& VolumeBytes(int disk) { return disks_.disks[disk].files[kVolume].bytes; }

  // The size assertion leaves only this helper when it fails, which keeps the loop from indexing
  // past the shorter table; the calling test goes on.
  void ExpectTable(const BackupFileTable& expected) {
    ASSERT_EQ(table_.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(table_[i].name, expected[i].name);
      EXPECT_EQ(table_[i].file_time, expected[i].file_time);
      EXPECT_EQ(table_[i].compressed_size, expected[i].compressed_size);
      EXPECT_EQ(table_[i].check_sum, expected[i].check_sum);
      EXPECT_EQ(table_[i].flags, expected[i].flags);
    }
  }

  SimulatedDisks disks_;
  int32_t written_bytes_ = 0;
  BackupSetHeader header_;
  BackupFileTable table_;
  std::vector<uint8_t> payload_;
  std::vector<int> rejected_;
};

TEST_F(VolumeSet, OneVolumeSetOnAFixedDisk) {
  const auto table = SampleTable({300, 4, 496});  // every stream holds at least its end
  const auto payload = Payload(800);
  ASSERT_EQ(Write({1 << 20}, false, table, payload), 0);
  const auto& file = disks_.disks[0].files[kVolume];
  // The set header takes 134 bytes. An entry is a length byte, the name and 18 bytes of fields, so
  // an 11-character name gives 30 and a 12-character name 31. With the payload the file has 1025
  // bytes.
  ASSERT_EQ(file.bytes.size(), 134 + 30 + 30 + 31 + 800u);
  // The volume number is right-aligned in five characters, directly after the 29 characters of the
  // signature text.
  EXPECT_EQ(std::string(file.bytes.begin() + 29, file.bytes.begin() + 34), "    1");
  EXPECT_EQ(ReadU16(file.bytes, kVolumeCountOffset), 1);
  EXPECT_EQ(file.bytes[kCompleteOffset], 1);
  EXPECT_EQ(file.attributes, kDosAttributeReadOnly);
  EXPECT_EQ(file.stamp, *DosDateTimeOf(kSetDate, kSetTime));
  // The count is taken after the header rewrite, so equality shows that the rewritten bytes are
  // not counted a second time.
  EXPECT_EQ(written_bytes_, static_cast<int32_t>(file.bytes.size()));

  ASSERT_EQ(Read(false, {}, payload.size()), 0);
  EXPECT_EQ(header_.source_directory, "C:\\KIRVA\\");
  EXPECT_EQ(header_.total_size, TotalSize(table));
  ExpectTable(table);
  EXPECT_EQ(payload_, payload);
}

TEST_F(VolumeSet, ThreeVolumesFilledToTheLastByte) {
  const auto table = SampleTable({1000, 900, 700, 400});
  const auto payload = Payload(3000);
  // The stream is 134 + 126 + 3000 = 3260 bytes. Volume 1 takes 1300 and volume 2 takes 1256 after
  // its 44-byte header, which leaves 704 for volume 3, a file of 748 bytes.
  ASSERT_EQ(Write({1300, 1300, 1300}, true, table, payload), 0);
  for (int disk = 0; disk < 3; ++disk) {
    const auto& file = disks_.disks[disk].files[kVolume];
    if (disk < 2) {
      EXPECT_EQ(file.bytes.size(), 1300u) << "disk " << disk;
    }
    EXPECT_EQ(file.attributes, kDosAttributeReadOnly);
    EXPECT_EQ(file.stamp, *DosDateTimeOf(kSetDate, kSetTime));
    if (disk > 0) {
      const auto expected = BuildVolumeHeader(static_cast<uint16_t>(disk + 1), kSetDate, kSetTime);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.bytes.begin()));
      EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.begin() + 34),
                "Kirvandelstrome Backup File #    " + std::to_string(disk + 1));
    }
  }
  // The number of volumes is known only at the end, so finding 3 on the first disk shows that its
  // header was rewritten.
  EXPECT_EQ(ReadU16(VolumeBytes(0), kVolumeCountOffset), 3);
  ASSERT_EQ(Read(true, {0, 1, 2}, payload.size()), 0);
  ExpectTable(table);
  EXPECT_EQ(payload_, payload);
}

TEST_F(VolumeSet, HeaderOrTableEndingOnAnotherVolumeIsReadAcross) {
  const auto table = SampleTable({10, 20, 30, 40});
  const auto payload = Payload(100);
  const auto logical = Logical(table, payload);
  struct Case {
    const char* what;
    size_t first;
    size_t per_volume;
  };
  // The table covers bytes 134 to 259 of a 360-byte stream. With 140 bytes on volume 1 and 40 on
  // each later one, it ends exactly at the end of volume 4. The last case needs 226 further
  // volumes for the remaining 226 bytes. In the first case volume 2 is needed before the set's
  // date and time have been decoded.
  const Case cases[] = {
      {"set header ends on volume 2", 100, 200},
      {"table ends on volume 2", 150, 400},
      {"table spread over four volumes", 140, 40},
      {"one byte a volume after the header", 134, 1},
  };
  for (const Case& c : cases) {
    Lay(logical, c.first, c.per_volume);
    // Lay makes one disk for each volume, so inserting them in ascending order offers every volume
    // when it is due.
    std::vector<int> order(disks_.disks.size());
    std::iota(order.begin(), order.end(), 0);
    EXPECT_EQ(Read(true, order, payload.size()), 0) << c.what;
    ExpectTable(table);
    EXPECT_EQ(payload_, payload) << c.what;
  }
}

TEST_F(VolumeSet, HeaderRunningOntoVolumeTwoIsWrittenButNotFinishedAsIfWhole) {
  // The provisional header and table cross onto the next disk through the stream; the final
  // rewrite, which goes only to volume 1, refuses rather than leave a stale table behind.
  const auto table = SampleTable({5, 5, 5, 5});
  EXPECT_EQ(Write({150, 1000}, true, table, Payload(20)), kDosDiskWriteError);
  EXPECT_EQ(VolumeBytes(0).size(), 150u);
  // The provisional header still marks the set incomplete, so a reader would stop with 1005.
  EXPECT_EQ(VolumeBytes(0)[kCompleteOffset], 0);
  size_t header_and_table = kSetHeaderSize;
  for (const auto& e : table) header_and_table += e.StoredSize();
  // Header and table come to 260 bytes and the payload to 20. Volume 1 holds 150 of these 280, so
  // volume 2 holds the other 130 after its own header, 174 bytes in all.
  EXPECT_EQ(VolumeBytes(1).size(), kVolumeHeaderSize + header_and_table + 20 - 150);
}

TEST_F(VolumeSet, DisksTooSmallForAHeaderEndWithAnErrorNotALoop) {
  // Plenty of disks, each of which takes no more than its own volume header.
  const std::vector<size_t> small(50, 44);
  std::vector<size_t> first_big = small;
  first_big[0] = 200;
  // Disk 0 is full before the 134-byte set header is complete, and disk 1 is full after its own
  // volume header. The writer has to stop there, at index 1, and not try the other 48 disks.
  EXPECT_EQ(Write(small, true, SampleTable({5}), Payload(5)), kDosDiskWriteError);
  EXPECT_EQ(disks_.inserted, 1);
  // Here the header and table take 164 of the 200 bytes on disk 0, leaving room for 36 payload
  // bytes. The other 64 find no space on disk 1.
  EXPECT_EQ(Write(first_big, true, SampleTable({100}), Payload(100)), kDosDiskWriteError);
  EXPECT_EQ(disks_.inserted, 1);
}

TEST_F(VolumeSet, RestoreRefusesWrongDisksAndTakesTheRightOne) {
  const auto table = SampleTable({800, 800});
  const auto payload = Payload(1600);
  ASSERT_EQ(Write({1000, 1000}, true, table, payload), 0);
  // Disk 2 offered for disk 1, and disk 2 of another run (other time) for disk 2.
  SimDisk other = disks_.disks[1];
  // One second's difference is enough for a refusal, although the volume number and date still
  // match.
  WriteI32(other.files[kVolume].bytes, kSetTimeOffset, kSetTime + 1);
  disks_.disks.push_back(other);
  // Disk 1 is refused as volume 1 for its number, and disk 0 is taken. For volume 2, disk 2 is
  // refused for its time, which can be compared because the set header has been decoded by then,
  // and disk 1 is accepted.
  ASSERT_EQ(Read(true, {1, 0, 2, 1}, payload.size()), 0);
  EXPECT_EQ(rejected_, (std::vector<int>{1, 2}));
  EXPECT_EQ(payload_, payload);
}

TEST_F(VolumeSet, CheckVolumeRejectsEachKindOfWrongFile) {
  // The filler after the 44-byte header lets the test see where an accepted file is positioned:
  // the next byte read must be 0x55.
  std::vector<uint8_t> good(100, 0x55);
  const auto header = BuildVolumeHeader(2, kSetDate, kSetTime);
  std::copy(header.begin(), header.end(), good.begin());
  struct Case {
    const char* what;
    std::function<void(SimDisk&)> arrange;
    uint16_t number;
    int32_t date;
    bool accepted;
  };
  // A date of 0 switches off the comparison of date and time but not that of the number. A file of
  // 43 bytes is one short of a header, and byte 33 is the last character of the number field.
  const Case cases[] = {
      {"the right volume", [](SimDisk&) {}, 2, kSetDate, true},
      {"date not known yet", [](SimDisk&) {}, 2, 0, true},
      {"no volume file", [](SimDisk& d) { d.files.clear(); }, 2, kSetDate, false},
      {"cannot be opened", [](SimDisk& d) { d.open_error = 5; }, 2, kSetDate, false},
      {"43 bytes", [](SimDisk& d) { d.files[kVolume].bytes.resize(43); }, 2, kSetDate, false},
      {"read error", [](SimDisk& d) { d.read_error = 154; }, 2, kSetDate, false},
      {"other number", [](SimDisk&) {}, 3, kSetDate, false},
      {"other date", [](SimDisk&) {}, 2, kSetDate + 1, false},
      {"number field not a number", [](SimDisk& d) { d.files[kVolume].bytes[33] = 'x'; }, 2, kSetDate, false},
  };
  for (const Case& c : cases) {
    // A new disk for every case keeps one case's fault, such as an open error, from reaching the
    // next.
    disks_.disks.assign(1, SimDisk{});
    disks_.disks[0].files[kVolume].bytes = good;
    disks_.inserted = 0;
    c.arrange(disks_.disks[0]);
    std::unique_ptr<VolumeFile> opened;
    EXPECT_EQ(CheckVolumeFile(disks_, kVolume, c.number, c.date, kSetTime, opened), c.accepted) << c.what;
    EXPECT_EQ(opened != nullptr, c.accepted) << c.what;
    if (opened != nullptr) {
      uint8_t next = 0;
      size_t got = 0;
      opened->Read(&next, 1, got);
      EXPECT_EQ(next, 0x55) << "positioned after the header";
    }
  }
}

TEST_F(VolumeSet, DamagedSetsEndWithAStatusCode) {
  const auto table = SampleTable({400, 400});
  const auto payload = Payload(800);
  struct Case {
    const char* what;
    void (*damage)(SimulatedDisks&);
    bool removable;
    uint16_t status;
  };
  // The intact volume has 134 + 60 + 800 = 994 bytes, so a cut at 700 falls inside the streams and
  // a cut at 100 inside the set header. On a fixed disk the missing bytes end in 1007; on
  // removable media the reader asks for another disk, and the list of disks running out gives
  // 1002. With 9000 entries announced, payload bytes are read as entries, and both a malformed
  // entry and the end of the volume give 1007.
  const Case cases[] = {
      {"no volume file", [](SimulatedDisks& d) { d.disks[0].files.clear(); }, false, 2},
      {"truncated volume, fixed disk",
       [](SimulatedDisks& d) { d.disks[0].files[kVolume].bytes.resize(700); }, false,
       kStatusCompressionFailed},
      {"truncated inside the header",
       [](SimulatedDisks& d) { d.disks[0].files[kVolume].bytes.resize(100); }, false,
       kStatusCompressionFailed},
      {"truncated volume, no further disk",
       [](SimulatedDisks& d) { d.disks[0].files[kVolume].bytes.resize(700); }, true,
       kStatusUserQuit},
      {"more entries announced than present",
       [](SimulatedDisks& d) { WriteU16(d.disks[0].files[kVolume].bytes, kEntryCountOffset, 9000); },
       false, kStatusCompressionFailed},
      {"incomplete set",
       [](SimulatedDisks& d) { d.disks[0].files[kVolume].bytes[kCompleteOffset] = 0; }, false,
       kStatusSetIncomplete},
      {"name longer than 79",
       [](SimulatedDisks& d) { d.disks[0].files[kVolume].bytes[kSetHeaderSize] = 80; }, false,
       kStatusCompressionFailed},
      {"read error", [](SimulatedDisks& d) { d.disks[0].read_error = 154; }, false, 154},
      {"drive not ready", [](SimulatedDisks& d) { d.inserted = -1; d.disks.clear(); }, false, 152},
  };
  for (const Case& c : cases) {
    // The damage stays on the disks, so each case starts from a newly written set.
    ASSERT_EQ(Write({1 << 20}, false, table, payload), 0);
    c.damage(disks_);
    // With no disk at all, opening volume 1 already fails, so reading the header is enough to get
    // the status.
    if (disks_.disks.empty()) {
      TestRestore restore(disks_, false, {});
      restore.source_directory() = "A:\\";
      restore.ReadSetHeader();
      EXPECT_EQ(restore.status().code(), c.status) << c.what;
      continue;
    }
    // The list with the single disk 0 matters only to the removable case; the fixed ones ignore
    // it.
    EXPECT_EQ(Read(c.removable, {0}, payload.size()), c.status) << c.what;
  }
}

}  // namespace
}  // namespace kirva
