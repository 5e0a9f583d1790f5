// One file at a time through implode into a set and back through explode, on the DOS layer.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"
#include "platform/implode/compression_kit.h"
#include "tools/backup/engines/backup_compression.h"
#include "tools/backup/engines/dos_volume_media.h"
#include "tools/backup/engines/restore_compression.h"
#include "tools/backup/set_format/volume_test_support.h"

namespace kirva {
namespace {

struct Report {
  ProgressAction action;
  std::string item;
};

// Records every progress report; returns false from the report numbered `cancel_at` (1-based)
// and every one after it, as a cancelled dialog does.
struct ProgressLog {
  std::vector<Report> reports;
  size_t cancel_at = 0;
  bool Record(ProgressAction action, std::string_view item) {
    // The item is copied because the view it comes from need not outlive the call, while the tests
    // read the log after the run.
    reports.push_back({action, std::string(item)});
    // The size already counts the report just added. With cancel_at 2, the first report gives 1 <
    // 2 and goes on, the second gives 2 < 2 and cancels; 0 lets every report through.
    return cancel_at == 0 || reports.size() < cancel_at;
  }
};

// The backup engine's code for a fixed disk that fills up.
constexpr uint16_t kDestinationFull = 1006;

class PumpBackup : public BackupCompression {
 public:
  PumpBackup(VolumeMedia& media, ProgressLog& log) : BackupCompression(media), log_(log) {}
  bool Progress(ProgressAction action, std::string_view item) override {
    return log_.Record(action, item);
  }

 protected:
  // Simulated disks are removable; a DOS drive is a fixed disk that holds one volume.
  bool NextVolume() override {
    // The media's real type decides the behaviour: a null result means a DOS drive, which takes
    // volume 1 and no more.
    auto* disks = dynamic_cast<backup_test::SimulatedDisks*>(&media());
    if (volume_number() > 0) {
      if (disks == nullptr) {
        // A full DOS drive shows up as a short write rather than an error, so the set asks for
        // another volume. This is where that request becomes the error 1006.
        status().Report(kDestinationFull);
        return false;
      }
      CloseVolume(true);
    }
    set_volume_number(static_cast<uint16_t>(volume_number() + 1));
    // `inserted` is the index of the disk in the drive, one below the volume number, so it moves
    // in step with it: volume 1 lies on disk 0.
    if (disks != nullptr) ++disks->inserted;
    OpenVolumeForWriting(volume_number(), true);
    return status().ok();
  }

 private:
  ProgressLog& log_;
};

class PumpRestore : public RestoreCompression {
 public:
  PumpRestore(VolumeMedia& media, ProgressLog& log) : RestoreCompression(media), log_(log) {}
  bool Progress(ProgressAction action, std::string_view item) override {
    return log_.Record(action, item);
  }
  // The restore of one file's contents as the restore engine does it around DecompressFile.
  void RestoreFile(BackupFileEntry& entry, const std::string& path) {
    // An entry without a compressed size falls back to its uncompressed size. When both are 0
    // there is no input at all, which RestoreFailures uses to provoke an error.
    remaining_compressed() = entry.compressed_size != 0 ? entry.compressed_size : entry.uncompressed_size;
    // The sum runs over one file only; left over from the previous file, it would make the
    // comparison below fail.
    running_check_sum() = 0;
    status().Report(output_file().Create(path));
    if (status().ok()) DecompressFile(entry);
    // Closed even when decompression failed, so that the next case can delete the output
    // directory.
    status().Report(output_file().Close());
    // Compared only while the status is still good, so a stream that fails to explode keeps its
    // own code instead of ending as a bad check sum.
    if (status().ok() && running_check_sum() != entry.check_sum) status().Report(kStatusBadCheckSum);
  }

 protected:
  // As for the backup: simulated disks are removable, a DOS drive holds one volume.
  bool NextVolume() override {
    auto* disks = dynamic_cast<backup_test::SimulatedDisks*>(&media());
    if (volume_number() > 0) {
      if (disks == nullptr) {
        // A set on a DOS drive has no second volume to read, so a stream that runs past the end of
        // the first one is reported as damaged.
        status().Report(kStatusCompressionFailed);
        return false;
      }
      CloseVolume();
    }
    set_volume_number(static_cast<uint16_t>(volume_number() + 1));
    if (disks != nullptr) {
      ++disks->inserted;
      // There is no one to ask for another disk, so a wrong one ends the restore as if the user
      // had quit.
      if (!CheckVolume(volume_number())) {
        status().Report(kStatusUserQuit);
        return false;
      }
    }
    OpenVolumeForReading(volume_number());
    return status().ok();
  }

 private:
  ProgressLog& log_;
};

std::string RandomText(size_t size, uint32_t seed) {
  static const char* words[] = {"member ", "fund ", "pledge ", "the ", "household\r\n", "of "};
  // The generator's sequence is fixed by the C++ standard, so a seed gives the same text on every
  // run, and a failure can be repeated.
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < size) s += words[rng() % 6];
  // Whole words overshoot the size; the last one is cut to make the length exact.
  s.resize(size);
  return s;
}

uint32_t Crc(const std::string& s) {
  // The register starts at all ones and is inverted at the end. For empty text it stays
  // 0xFFFFFFFF, and the result is 0, the sum expected for EMPTY.DAT.
  return ~crc32(reinterpret_cast<const uint8_t*>(s.data()), s.size(), 0xFFFFFFFFu);
}

class CompressionStream : public dos::testing::DosTest {
 public:
  void SetUp() override {
    DosTest::SetUp();
    dos::SetMemorySize(655360);
  }
  void TearDown() override {
    // A test may end with a fault still set, as the last case of FailuresEndWithTheirCodes does on
    // C:, so both drives are cleared here.
    dos::ClearDriveFaults('C');
    dos::ClearDriveFaults('D');
    dos::SetMemorySize(655360);
    DosTest::TearDown();
  }

  // Source files under C:\DATA\ and their table entries.
  void AddFile(const std::string& name, const std::string& content) {
    MakeHostFile("c/DATA/" + name, content);
    BackupFileEntry e;
    e.name = name;
    e.full_path = "C:\\DATA\\" + name;
    e.uncompressed_size = static_cast<int32_t>(content.size());
    e.flags = backup_format::kEntryStored;
    e.file_time = 0x1ACF5000u;  // 15 June 1993 10:00, a stamp the directory search can give
    // entries_ and contents_ grow together: the same index names a file's entry and its expected
    // bytes.
    entries_.push_back(e);
    contents_.push_back(content);
  }

  // Backs every file up into `backup`, as the backup run does; returns the status.
  uint16_t BackUp(PumpBackup& backup) {
    backup.destination_directory() = "D:\\";
    // The engine works on its own copy of the table; check sums are read from backup.table(),
    // while entries_ stays as AddFile made it.
    backup.table() = entries_;
    backup.set_header().entry_count = static_cast<uint16_t>(entries_.size());
    if (!backup.AllocateWorkBuffer()) return kStatusLowMemory;
    for (auto& e : backup.table()) {
      if (!backup.status().ok()) break;
      backup.BackUpFile(e);
    }
    // Reached after a failure too, so the volume is closed whatever the status.
    backup.CloseVolume(true);
    backup.FreeWorkBuffer();
    return backup.status().code();
  }

  // Restores every entry of `table` into C:\OUT\; returns the status.
  uint16_t Restore(PumpRestore& restore) {
    restore.source_directory() = "D:\\";
    // Must come before the loop, which takes its entries from the table read here.
    restore.ReadSetHeader();
    if (!restore.AllocateWorkBuffer()) return kStatusLowMemory;
    // Expects the directory to be new, so a test that restores more than once has to remove C:\OUT
    // in between.
    EXPECT_TRUE(dos::MakeDirectory("C:\\OUT") == 0);
    for (auto& e : restore.table()) {
      if (!restore.status().ok()) break;
      restore.RestoreFile(e, "C:\\OUT\\" + e.name);
    }
    restore.FreeWorkBuffer();
    return restore.status().code();
  }

  std::vector<BackupFileEntry> entries_;
  std::vector<std::string> contents_;
  DosVolumeMedia media_;
  ProgressLog backup_log_, restore_log_;
};

TEST_F(CompressionStream, FilesGoThroughTheSetAndComeBackWithTheirCheckSums) {
  AddFile("KIRVA_1.DAT", RandomText(70000, 1));
  AddFile("EMPTY.DAT", "");
  AddFile("ONE.DAT", "x");
  AddFile("KIRVA_1.IDX", RandomText(9000, 2));
  PumpBackup backup(media_, backup_log_);
  ASSERT_EQ(BackUp(backup), 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    EXPECT_EQ(backup.table()[i].check_sum, Crc(contents_[i])) << entries_[i].name;
  }
  EXPECT_EQ(backup.table()[1].check_sum, 0u);
  EXPECT_EQ(backup.uncompressed_bytes_read(), 70000 + 1 + 9000);
  // The total is known only once every file has been read, so the header is written a second time.
  // The restore then shows it as its progress total: 70000 + 0 + 1 + 9000 = 79001.
  backup.set_header().total_size = backup.uncompressed_bytes_read();
  backup.RewriteSetHeader();
  ASSERT_TRUE(backup.status().ok());

  PumpRestore restore(media_, restore_log_);
  ASSERT_EQ(Restore(restore), 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    EXPECT_EQ(ReadHostFile("c/OUT/" + entries_[i].name), contents_[i]) << entries_[i].name;
  }
  EXPECT_EQ(restore.uncompressed_bytes_written(), 70000 + 1 + 9000);
  const ProgressCounters shown = restore.progress_counters();
  EXPECT_EQ(shown.total, 70000 + 1 + 9000);
  EXPECT_EQ(shown.second, restore.compressed_bytes_read());
  EXPECT_EQ(shown.third, 70000 + 1 + 9000);
  EXPECT_EQ(restore.compressed_bytes_read(), backup.compressed_bytes_written());
}

TEST_F(CompressionStream, ProgressIsReportedAroundEveryBuffer) {
  AddFile("A.DAT", RandomText(20000, 3));
  PumpBackup backup(media_, backup_log_);
  ASSERT_EQ(BackUp(backup), 0);
  const auto& r = backup_log_.reports;
  ASSERT_GE(r.size(), 5u);
  EXPECT_EQ(r.front().action, ProgressAction::kReading);
  EXPECT_EQ(r.back().action, ProgressAction::kDone);
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].item, "A.DAT");
    if (r[i].action == ProgressAction::kCompressing) {
      EXPECT_EQ(r[i - 1].action, ProgressAction::kReading) << i;
    }
  }
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const Report& x) { return x.action == ProgressAction::kWriting; }));
}

TEST_F(CompressionStream, CancelBetweenReadingAndCompressingKeepsThatBuffer) {
  AddFile("A.DAT", RandomText(50000, 4));
  backup_log_.cancel_at = 2;  // the first Compressing report
  PumpBackup backup(media_, backup_log_);
  EXPECT_EQ(BackUp(backup), kStatusUserQuit);
  const uint16_t first = backup.last_read_count();
  ASSERT_GT(first, 0);
  EXPECT_EQ(backup.uncompressed_bytes_read(), first);
  // The count and the check sum take in a buffer as soon as it is read, so both cover it although
  // the cancel came before it was compressed.
  EXPECT_EQ(backup.table()[0].check_sum, Crc(contents_[0].substr(0, first)));
  EXPECT_EQ(backup_log_.reports.back().action, ProgressAction::kCompressing);
}

TEST_F(CompressionStream, FailuresEndWithTheirCodes) {
  struct Case {
    const char* what;
    std::function<void(CompressionStream&)> arrange;
    size_t cancel_at;
    uint16_t status;
  };
  const Case cases[] = {
      {"source missing", [](CompressionStream& t) { t.entries_[0].full_path = "C:\\DATA\\NONE.DAT"; }, 0,
       dos::kFileNotFound},
      {"cancel before writing", [](CompressionStream&) {}, 3, kStatusUserQuit},
      {"cancel at done", [](CompressionStream& t) { t.backup_log_.cancel_at = 0; }, 0, 0},
      {"destination full", [](CompressionStream&) { dos::SetDriveFaults('D', dos::DriveFaults::FullAfter(500)); },
       0, kDestinationFull},
      {"source read error", [](CompressionStream&) { dos::SetDriveFaults('C', dos::DriveFaults::NotReady()); },
       0, dos::kDriveNotReady},
      {"bad byte in the source", [](CompressionStream&) { dos::SetDriveFaults('C', dos::DriveFaults::BadByte(100)); },
       0, dos::kCrcError},
  };
  for (const Case& c : cases) {
    entries_.clear();
    contents_.clear();
    dos::ClearDriveFaults('C');
    dos::ClearDriveFaults('D');
    AddFile("A.DAT", RandomText(30000, 5));
    backup_log_ = {};
    backup_log_.cancel_at = c.cancel_at;
    // Runs last, when the source file exists and the log is reset, so that a case can change the
    // entry or set a drive fault without upsetting the preparation.
    c.arrange(*this);
    PumpBackup backup(media_, backup_log_);
    EXPECT_EQ(BackUp(backup), c.status) << c.what;
  }
}

TEST_F(CompressionStream, RestoreFailures) {
  AddFile("A.DAT", RandomText(30000, 6));
  AddFile("EMPTY.DAT", "");
  PumpBackup backup(media_, backup_log_);
  ASSERT_EQ(BackUp(backup), 0);
  backup.RewriteSetHeader();
  ASSERT_TRUE(backup.status().ok());
  // The only file on D:, under whatever host name the DOS layer gives "KIRVA\xFF\xFF\xFF.BAK".
  std::string volume;
  for (const auto& f : std::filesystem::directory_iterator(Host("d"))) {
    volume = "d/" + f.path().filename().string();
  }
  const std::string good = ReadHostFile(volume);
  auto write_volume = [&](const std::string& bytes) {
    // Opening for truncation would fail if the volume file lacked write permission for its owner.
    std::filesystem::permissions(Host(volume), std::filesystem::perms::owner_all);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the restore opens the volume.
    std::ofstream(Host(volume), std::ios::binary | std::ios::trunc) << bytes;
  };
  // 134 + 24 + 28 = 186. The 5 and 9 are the lengths of "A.DAT" and "EMPTY.DAT", so renaming or
  // adding a file in this test changes the offset that all the damage below is measured from.
  const size_t table_end = 134 + (1 + 5 + 18) + (1 + 9 + 18);
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
    uint16_t status;
  };
  // The garbage case overwrites offsets 188 to 225. A single changed bit may either break the
  // decoding or yield wrong bytes, so a status of 0 there means that either error is accepted.
  const Case cases[] = {
      {"stream cut short", [&](std::string s) { return s.substr(0, table_end + 100); }, kStatusCompressionFailed},
      {"garbage stream", [&](std::string s) { for (size_t i = table_end + 2; i < table_end + 40; ++i) s[i] = 'Z'; return s; },
       kStatusCompressionFailed},
      {"changed byte", [&](std::string s) { s.replace(table_end + 500, 1, 1, char(s[table_end + 500] ^ 0x10)); return s; }, 0 /* either */},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy of the good volume, so no damage carries over to the next.
    write_volume(c.damage(good));
    std::filesystem::remove_all(Host("c/OUT"));
    restore_log_ = {};
    PumpRestore restore(media_, restore_log_);
    const uint16_t status = Restore(restore);
    if (c.status == 0) {
      EXPECT_TRUE(status == kStatusCompressionFailed || status == kStatusBadCheckSum) << c.what << " " << status;
    } else {
      EXPECT_EQ(status, c.status) << c.what;
    }
  }
  // An empty file has a stream too (its end code): an entry without one is damage, not an
  // empty file.
  write_volume(good);
  std::filesystem::remove_all(Host("c/OUT"));
  PumpRestore restore(media_, restore_log_);
  restore.source_directory() = "D:\\";
  restore.ReadSetHeader();
  ASSERT_TRUE(restore.AllocateWorkBuffer());
  BackupFileEntry empty = restore.table()[1];
  ASSERT_EQ(empty.uncompressed_size, 0);
  empty.compressed_size = 0;  // nothing to read: explode sees no input at all
  ASSERT_EQ(dos::MakeDirectory("C:\\OUT"), 0);
  restore.RestoreFile(empty, "C:\\OUT\\EMPTY.DAT");
  EXPECT_EQ(restore.status().code(), kStatusCompressionFailed);
}

TEST_F(CompressionStream, StreamsCrossSmallDisks) {
  AddFile("KIRVA_1.DAT", RandomText(40000, 7));
  AddFile("KIRVA_2.DAT", RandomText(25000, 8));
  backup_test::SimulatedDisks disks;
  for (int i = 0; i < 40; ++i) disks.disks.push_back(backup_test::SimDisk{1500, {}, 0, 0});
  PumpBackup backup(disks, backup_log_);
  ASSERT_EQ(BackUp(backup), 0);
  // Proves that the streams really were split; with fewer volumes the test would say little about
  // crossing disks.
  ASSERT_GT(backup.volume_number(), 3);
  // The set header lies on volume 1, so disk 0 goes back in and is checked before the header is
  // rewritten.
  disks.inserted = 0;
  ASSERT_TRUE(backup.CheckVolume(1));
  backup.set_header().total_size = backup.uncompressed_bytes_read();
  backup.RewriteSetHeader();
  ASSERT_TRUE(backup.status().ok());

  // The first NextVolume of the restore raises this to 0, the disk of volume 1.
  disks.inserted = -1;
  PumpRestore restore(disks, restore_log_);
  ASSERT_EQ(Restore(restore), 0);
  EXPECT_EQ(ReadHostFile("c/OUT/KIRVA_1.DAT"), contents_[0]);
  EXPECT_EQ(ReadHostFile("c/OUT/KIRVA_2.DAT"), contents_[1]);
}

TEST_F(CompressionStream, WorkBuffersNeedTheLargestFreeBlock) {
  struct Case {
    size_t size;
    std::function<bool(VolumeMedia&, ProgressLog&)> allocate;
  };
  const Case cases[] = {
      {kBackupWorkBufferHeapShare,
       [](VolumeMedia& m, ProgressLog& l) { PumpBackup b(m, l); return b.AllocateWorkBuffer(); }},
      {kExplodeWorkBufferSize,
       [](VolumeMedia& m, ProgressLog& l) { PumpRestore r(m, l); return r.AllocateWorkBuffer(); }},
  };
  for (const Case& c : cases) {
    // One byte short must fail and the exact size must succeed, which pins the requirement from
    // both sides.
    dos::SetMemorySize(static_cast<uint32_t>(c.size - 1));
    EXPECT_FALSE(c.allocate(media_, backup_log_));
    EXPECT_EQ(dos::FreeMemory(), c.size - 1) << "nothing taken";
    dos::SetMemorySize(static_cast<uint32_t>(c.size));
    // The engine is local to the lambda and is destroyed without a call to FreeWorkBuffer, so the
    // check below shows that its destructor returns the memory.
    EXPECT_TRUE(c.allocate(media_, backup_log_));
    EXPECT_EQ(dos::FreeMemory(), c.size) << "given back when the engine goes";
  }
  dos::SetMemorySize(655360);
  PumpBackup backup(media_, backup_log_);
  ASSERT_TRUE(backup.AllocateWorkBuffer());
  EXPECT_EQ(dos::FreeMemory(), 655360 - kBackupWorkBufferHeapShare);
  EXPECT_GE(backup.work_buffer().size(), kImplodeWorkBufferSize) << "the compressor's own need";
  backup.FreeWorkBuffer();
  EXPECT_EQ(dos::FreeMemory(), 655360u);
  EXPECT_EQ(backup.work_buffer().data(), nullptr);
  EXPECT_EQ(backup.work_buffer().size(), 0u);
}

}  // namespace
}  // namespace kirva
