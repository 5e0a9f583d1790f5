// What a backup stores and what it leaves: a backup over a good set in a directory keeps that
// set, byte for byte, until the new one is complete (cancelled at any moment, or on a disk that
// fills up), a source file that grows while it is read is stored with the bytes that were read,
// and a file or set of 2 GB or more (sparse files here) is refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"
#include "tools/backup/engines/backup_engine.h"
#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/restore_engine.h"

namespace kirva::backup {
namespace {

namespace fs = std::filesystem;

class HookedBackup : public BackupEngine {
 public:
  int cancel_at_report = 0;  // 0: never
  int reports = 0;
  std::function<void(ProgressAction, std::string_view)> on_report;

  bool DiskPrompt(uint16_t) override { return true; }
  int Question(int) override { return kAnswerYes; }
  void Warning(int) override {}
  bool Progress(ProgressAction action, std::string_view item) override {
    if (on_report) on_report(action, item);
    ++reports;
    return cancel_at_report == 0 || reports < cancel_at_report;
  }
};

class QuietRestore : public RestoreEngine {
 public:
  bool DiskPrompt(uint16_t) override { return true; }
  void Warning(int) override {}
  bool Progress(ProgressAction, std::string_view) override { return true; }
};

class BackupOverSetTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos::SetClock([] { return dos::FixedClockReading(2024, 3, 7, 14, 5, 9); });
    WriteData("old");
  }
  void TearDown() override {
    dos::ClearDriveFaults('D');
    dos::SetClock(nullptr);
    DosTest::TearDown();
  }

  void WriteData(const std::string& version) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += version + " member " + std::to_string(i * 7) + "\r\n";
    MakeHostFile("c/data/KIRVA_1.DAT", text);
    MakeHostFile("c/data/KIRVA_2.DAT", version + " groups");
    MakeHostFile("c/data/bin/KIRVACLR.DAT", version + " colours");
  }

  // The host files of the set directory D:\ (the volume and anything beside it).
  std::vector<std::string> SetFiles() const {
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(Host("d"))) names.push_back(f.path().filename().string());
    return names;
  }
  std::string VolumeBytes() const {
    for (const auto& f : fs::directory_iterator(Host("d"))) {
      if (f.path().extension() == ".BAK") {
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
      }
    }
    return "";
  }

  // Verifies the set in D:\ and restores it into C:\OUT; the status of the restore.
  uint16_t RestoreSet() {
    fs::remove_all(Host("c/out"));
    fs::create_directories(Host("c/out"));
    QuietRestore verify;
    verify.Init("D:\\");
    verify.ReadSetHeader();
    verify.VerifyAll();
    if (!verify.status().ok()) return verify.status().code();
    QuietRestore restore;
    restore.Init("D:\\");
    restore.ReadSetHeader();
    restore.SetDestination("C:\\OUT");
    restore.RestoreAll();
    if (restore.status().ok() && !restore.RenameTemporaryFiles()) return 1;
    return restore.status().code();
  }
};

TEST_F(BackupOverSetTest, ACancelledOrFullBackupKeepsTheSetThereByteForByte) {
  {
    HookedBackup first;
    ASSERT_TRUE(first.Init("C:\\DATA", "D:\\", BackupFileList()));
    ASSERT_EQ(first.status().code(), 0);
  }
  const std::string old_set = VolumeBytes();
  const std::vector<std::string> old_files = SetFiles();
  ASSERT_EQ(old_files.size(), 1u);
  WriteData("new");
  dos::SetClock([] { return dos::FixedClockReading(2024, 3, 8, 9, 0, 0); });
  int all_reports = 0;
  {
    HookedBackup counting;
    ASSERT_TRUE(counting.Init("C:\\DATA", "C:\\", BackupFileList()));  // elsewhere: only counts
    ASSERT_EQ(counting.status().code(), 0);
    all_reports = counting.reports;
  }
  ASSERT_GT(all_reports, 10);
  // Cancelled at every stage (the last report is the last file's Done), then a disk that fills.
  for (int cancel_at : {1, 2, all_reports / 3, all_reports / 2, all_reports - 1, all_reports}) {
    SCOPED_TRACE(cancel_at);
    HookedBackup engine;
    engine.cancel_at_report = cancel_at;
    ASSERT_TRUE(engine.Init("C:\\DATA", "D:\\", BackupFileList()));
    EXPECT_EQ(engine.status().code(), kStatusUserQuit);
    EXPECT_EQ(VolumeBytes(), old_set);
    EXPECT_EQ(SetFiles(), old_files);  // no new set left beside it
  }
  for (uint64_t room : {uint64_t{100}, uint64_t{2000}, uint64_t{old_set.size()}}) {
    SCOPED_TRACE(room);
    ASSERT_EQ(dos::SetDriveFaults('D', dos::DriveFaults::FullAfter(room)), dos::kOk);
    HookedBackup engine;
    ASSERT_TRUE(engine.Init("C:\\DATA", "D:\\", BackupFileList()));
    EXPECT_EQ(engine.status().code(), kBackupDestinationFull);
    dos::ClearDriveFaults('D');
    EXPECT_EQ(VolumeBytes(), old_set);
    EXPECT_EQ(SetFiles(), old_files);
  }
  ASSERT_EQ(RestoreSet(), 0);
  EXPECT_EQ(ReadHostFile("c/out/KIRVA_2.DAT"), "old groups");
  EXPECT_EQ(ReadHostFile("c/out/BIN/KIRVACLR.DAT"), "old colours");

  // A finished backup takes the old set's place, read-only and alone.
  HookedBackup engine;
  ASSERT_TRUE(engine.Init("C:\\DATA", "D:\\", BackupFileList()));
  ASSERT_EQ(engine.status().code(), 0);
  EXPECT_NE(VolumeBytes(), old_set);
  EXPECT_EQ(SetFiles(), old_files);
  const auto attributes = dos::GetFileAttributes(engine.VolumeFileName());
  ASSERT_TRUE(attributes.ok());
  EXPECT_EQ(attributes.value & dos::kAttrReadOnly, dos::kAttrReadOnly);
  ASSERT_EQ(RestoreSet(), 0);
  EXPECT_EQ(ReadHostFile("c/out/KIRVA_2.DAT"), "new groups");
  EXPECT_EQ(ReadHostFile("c/out/KIRVA_1.DAT"), ReadHostFile("c/data/KIRVA_1.DAT"));
}

// A file that grows while it is read (a log the main application appends to) is stored with the
// bytes read: its entry, the set's total and its stream agree, and it restores as read.
TEST_F(BackupOverSetTest, AFileThatGrowsWhileItIsReadIsStoredAsRead) {
  const std::string listed = ReadHostFile("c/data/KIRVA_1.DAT");
  std::string grown = listed;
  for (int i = 0; i < 20000; ++i) grown += "appended line " + std::to_string(i) + "\r\n";
  HookedBackup engine;
  bool appended = false;
  engine.on_report = [&](ProgressAction action, std::string_view item) {
    if (action == ProgressAction::kReading && item == "KIRVA_1.DAT" && !appended) {
      appended = true;
      std::ofstream(Host("c/data/KIRVA_1.DAT"), std::ios::binary | std::ios::app) << grown.substr(listed.size());
    }
  };
  ASSERT_TRUE(engine.Init("C:\\DATA", "D:\\", BackupFileList()));
  ASSERT_EQ(engine.status().code(), 0);
  ASSERT_TRUE(appended);
  EXPECT_EQ(engine.table()[0].uncompressed_size, static_cast<int32_t>(grown.size()));
  EXPECT_EQ(engine.set_header().total_size, static_cast<int32_t>(grown.size() + 10 + 11));
  ASSERT_EQ(RestoreSet(), 0);
  EXPECT_EQ(ReadHostFile("c/out/KIRVA_1.DAT"), grown);
}

// Sizes in a set are longs: a sparse file of 2 GB or more, or files that add up to that, are
// refused with their own message before a byte is read or a set written.
TEST_F(BackupOverSetTest, FilesOfTwoGigabytesOrMoreAreRefused) {
  struct Case {
    std::vector<std::pair<std::string, uint64_t>> sparse;
  };
  for (const Case& c : {Case{{{"KIRVA_3.DAT", 0x80000000ull}}}, Case{{{"KIRVA_3.DAT", 3000000000ull}}},
                        Case{{{"KIRVA_3.DAT", 0x7FFF0000ull}, {"KIRVA_4.DAT", 0x10000ull}}}}) {
    for (const auto& [name, size] : c.sparse) {
      MakeHostFile("c/data/" + name, "");
      fs::resize_file(Host("c/data/" + name), size);  // sparse: no gigabytes are written
    }
    HookedBackup engine;
    ASSERT_TRUE(engine.Init("C:\\DATA", "D:\\", BackupFileList()));
    EXPECT_EQ(engine.status().code(), kStatusTooLarge);
    EXPECT_EQ(engine.reports, 0);
    EXPECT_TRUE(SetFiles().empty());
    EXPECT_EQ(BackupResultText(kStatusTooLarge),
              "\x03The files are too large to back up (2 GB or more).\r\r\x03" "Backup was unsuccessful.");
    for (const auto& [name, size] : c.sparse) fs::remove(Host("c/data/" + name));
  }
}

}  // namespace
}  // namespace kirva::backup
