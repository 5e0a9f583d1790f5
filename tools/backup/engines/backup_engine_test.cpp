// The backup engine's decisions about its destination, seen through a scripted user interface:
// drive classes, the free-space minimum of a disk, a fixed disk that fills up, a cancel, and a
// source file whose directory entry holds no real date.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/disk/image_test_support.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/drive_faults.h"
#include "platform/dos/floppy_drive.h"
#include "tools/backup/engines/backup_engine.h"
#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/restore_engine.h"
#include "tools/backup/format/format_floppy.h"

namespace kirva::backup {
namespace {

class ScriptedBackup : public BackupEngine {
 public:
  std::vector<uint16_t> prompts;
  std::vector<int> warnings;
  std::vector<int> questions;
  size_t prompts_allowed = 100;
  int cancel_at_report = 0;  // 0: never
  int reports = 0;

  bool DiskPrompt(uint16_t volume) override {
    prompts.push_back(volume);
    return prompts.size() <= prompts_allowed;
  }
  int Question(int code) override {
    questions.push_back(code);
    return kAnswerYes;
  }
  void Warning(int code) override { warnings.push_back(code); }
  bool Progress(ProgressAction, std::string_view) override {
    ++reports;
    return cancel_at_report == 0 || reports < cancel_at_report;
  }
};

class BackupEngineTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    MakeHostFile("c/data/KIRVA_1.DAT", std::string(reinterpret_cast<const char*>(disk::testing::PatternBytes(30000, 3).data()), 30000));
    MakeHostFile("c/data/KIRVA_3.DAT", "three");
  }
  void TearDown() override {
    dos::SetFloppyBackendFactory(nullptr);
    dos::SetClock(nullptr);
    DosTest::TearDown();
  }
  void Drives(const std::string& extra) {
    dos::SetDriveTable(dos::ParseDriveTable("C=" + Host("c") + ";D=" + Host("d") + ";" + extra));
  }
  // A: a 360 KB floppy drive with a freshly formatted disk labelled `label`.
  void FormattedFloppyInA(const char* label) {
    const std::string image = Host("a.img");
    Drives("A=floppy360:" + image);
    dos::InstallFloppyDrives();
    disk::testing::WriteWholeFile(image, {});
    FormatMachine machine = CurrentFormatMachine();
    ASSERT_EQ(FormatFloppyOn(machine, 0, 1, false, 0, label, nullptr), 0);
  }
};

TEST_F(BackupEngineTest, DriveClassesDecideHowTheSetIsWritten) {
  std::filesystem::create_directories(Host("e"));
  struct Case {
    std::string drive;
    uint16_t status;
  };
  for (const Case& c : {Case{"E=cdrom:" + Host("e"), kBackupNotWritable}, Case{"E=ram:" + Host("e"), 0},
                        Case{"E=net:" + Host("e"), 0}}) {
    SCOPED_TRACE(c.drive);
    Drives(c.drive);
    ScriptedBackup engine;
    ASSERT_TRUE(engine.Init("C:\\DATA", "E:\\", BackupFileList()));
    EXPECT_EQ(engine.status().code(), c.status);
    EXPECT_TRUE(engine.prompts.empty());  // never removable
    EXPECT_EQ(BackupStatusText(kBackupNotWritable), "The destination drive is not writeable.");
  }
}

// A source directory without any data-set file: nothing is written, and the result names the
// source, where the files were looked for.
TEST_F(BackupEngineTest, ASourceWithoutDataFilesEndsBeforeAnyDiskIsTouched) {
  Drives("");
  MakeHostFile("c/empty/README.TXT", "not a data file");
  ScriptedBackup engine;
  ASSERT_TRUE(engine.Init("C:\\EMPTY", "D:\\", BackupFileList()));
  EXPECT_EQ(engine.status().code(), kBackupNoFiles);
  EXPECT_EQ(BackupResultText(engine.status().code()),
            "\x03No files were found in source.\r\r\x03" "Backup was unsuccessful.");
  EXPECT_FALSE(dos::GetFileAttributes("D:\\KIRVA\xFF\xFF\xFF.BAK").ok());
}

TEST_F(BackupEngineTest, AFixedDiskThatFillsUpEndsTheRun) {
  Drives("");
  ASSERT_EQ(dos::SetDriveFaults('D', dos::DriveFaults::FullAfter(5000)), dos::kOk);
  ScriptedBackup engine;
  ASSERT_TRUE(engine.Init("C:\\DATA", "D:\\", BackupFileList()));
  EXPECT_EQ(engine.status().code(), kBackupDestinationFull);
  EXPECT_EQ(BackupResultText(engine.status().code()),
            "\x03The destination drive is full.\r\r\x03" "Backup was unsuccessful.");
  dos::ClearDriveFaults('D');
}

TEST_F(BackupEngineTest, ACancelInTheProgressDialogQuits) {
  Drives("");
  ScriptedBackup engine;
  engine.cancel_at_report = 3;
  ASSERT_TRUE(engine.Init("C:\\DATA", "D:\\", BackupFileList()));
  EXPECT_EQ(engine.status().code(), kStatusUserQuit);
  EXPECT_EQ(BackupResultText(kStatusUserQuit), "\x03User Quit.\r\r\x03" "Backup was unsuccessful.");
}

// A disk must offer 10240 bytes; one byte less gives the warning and the prompt again.
// The same engine with its files compressed in turn, or with three threads compressing ahead
// whatever the machine has.
class InTurnBackup : public ScriptedBackup {
 public:
  int CompressAheadThreads() const override { return 0; }
};
class AheadBackup : public ScriptedBackup {
 public:
  // The file to change on the host when the first file is done, after it was read ahead.
  std::function<void()> after_first_file;
  int CompressAheadThreads() const override { return 3; }
  bool Progress(ProgressAction action, std::string_view item) override {
    if (action == ProgressAction::kDone && after_first_file) {
      after_first_file();
      after_first_file = nullptr;
    }
    return ScriptedBackup::Progress(action, item);
  }
};

// Files compressed ahead on other threads make the very set a run in turn makes, a file changed
// after it was read ahead included (it is stored as it is in its turn).
TEST_F(BackupEngineTest, CompressingAheadWritesTheSameSet) {
  dos::SetClock([] { return dos::FixedClockReading(2024, 3, 7, 14, 5, 9); });
  MakeHostFile("c/data/KIRVA_2.DAT", std::string(70000, '\0') + "groups");
  MakeHostFile("c/data/KIRVA_4.DAT", std::string(reinterpret_cast<const char*>(disk::testing::PatternBytes(50000, 9).data()), 50000));
  MakeHostFile("c/data/bin/KIRVACLR.DAT", "colours");
  std::filesystem::create_directories(Host("e"));
  Drives("E=" + Host("e"));
  // The set's bytes as DOS reads them (its name holds characters a host may spell otherwise).
  auto set_bytes = [](const std::string& drive) {
    dos::File file;
    std::string bytes;
    if (file.Open(drive + std::string(backup_format::kVolumeFileName), dos::kOpenRead) != dos::kOk) return bytes;
    uint8_t piece[4096];
    for (;;) {
      const auto read = file.Read({piece, sizeof piece});
      if (!read.ok() || read.value == 0) break;
      bytes.append(reinterpret_cast<const char*>(piece), read.value);
    }
    return bytes;
  };
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change);
    AheadBackup ahead;
    // The third file is read ahead with the first; its directory entry (listed before the run)
    // keeps its time, so only its bytes differ from what was read ahead.
    if (change) {
      ahead.after_first_file = [this] {
        const auto stamp = std::filesystem::last_write_time(Host("c/data/KIRVA_3.DAT"));
        MakeHostFile("c/data/KIRVA_3.DAT", "changed three");
        std::filesystem::last_write_time(Host("c/data/KIRVA_3.DAT"), stamp);
      };
    }
    ASSERT_TRUE(ahead.Init("C:\\DATA", "E:\\", BackupFileList()));
    ASSERT_EQ(ahead.status().code(), 0);
    InTurnBackup in_turn;
    ASSERT_TRUE(in_turn.Init("C:\\DATA", "D:\\", BackupFileList()));
    ASSERT_EQ(in_turn.status().code(), 0);
    const std::string written_ahead = set_bytes("E:\\");
    EXPECT_GT(written_ahead.size(), 100u);
    EXPECT_EQ(written_ahead, set_bytes("D:\\"));
  }
}

class QuietRestore : public RestoreEngine {
 public:
  bool DiskPrompt(uint16_t) override { return true; }
  void Warning(int) override {}
  bool Progress(ProgressAction, std::string_view) override { return true; }
};

// A directory entry of a FAT image written elsewhere may hold no real date or time; the set
// records the earliest DOS date and midnight instead, and restores.
TEST_F(BackupEngineTest, AFileWithoutARealDateStillMakesARestorableSet) {
  ASSERT_NO_FATAL_FAILURE(FormattedFloppyInA("SOURCE"));
  ASSERT_EQ(dos::MakeDirectory("A:\\DATA"), dos::kOk);
  {
    dos::File file;
    ASSERT_EQ(file.Create("A:\\DATA\\KIRVA_1.DAT"), dos::kOk);
    const std::string members = "members";
    ASSERT_TRUE(file.Write({reinterpret_cast<const uint8_t*>(members.data()), members.size()}).ok());
    ASSERT_EQ(file.SetDateTime(DosDateTime{0, 0xFFFF}), dos::kOk);
    ASSERT_EQ(file.Close(), dos::kOk);
  }
  ScriptedBackup backup;
  ASSERT_TRUE(backup.Init("A:\\DATA", "D:\\", BackupFileList()));
  ASSERT_EQ(backup.status().code(), 0);

  QuietRestore restore;
  ASSERT_TRUE(restore.Init("D:\\"));
  restore.ReadSetHeader();
  ASSERT_EQ(restore.status().code(), 0);
  ASSERT_EQ(restore.table().size(), 1u);
  EXPECT_EQ(restore.table()[0].file_time, DosFileTime(DosDateTime{(1 << 5) | 1, 0}));
  restore.VerifyAll();
  EXPECT_EQ(restore.status().code(), 0);
}

TEST_F(BackupEngineTest, TheFreeSpaceMinimumOfADisk) {
  ASSERT_NO_FATAL_FAILURE(FormattedFloppyInA("SPARE"));
  for (uint64_t free : {10239u, 10240u}) {
    SCOPED_TRACE(free);
    ASSERT_EQ(dos::SetDriveFaults('A', dos::DriveFaults::FullAfter(free)), dos::kOk);
    ScriptedBackup engine;
    engine.prompts_allowed = 1;  // the second prompt is cancelled
    ASSERT_TRUE(engine.Init("C:\\DATA", "A:\\", BackupFileList()));
    EXPECT_EQ(engine.status().code(), kStatusUserQuit);
    if (free == 10239) {
      EXPECT_EQ(engine.warnings, std::vector<int>{kWarningNoSpace});
      EXPECT_EQ(engine.prompts, (std::vector<uint16_t>{1, 1}));
    } else {
      EXPECT_TRUE(engine.warnings.empty());
      EXPECT_EQ(engine.prompts, (std::vector<uint16_t>{1, 2}));  // disk 1 took what it could
    }
    dos::ClearDriveFaults('A');
  }
}

// A disk holding an older set and another file, both erased: the set's size no longer counts on
// top of what DOS reports free, so a disk with less than the minimum left is still refused.
TEST_F(BackupEngineTest, AnErasedSetIsNotCountedAsFreeSpaceTwice) {
  ASSERT_NO_FATAL_FAILURE(FormattedFloppyInA("SPARE"));
  dos::SetClock([] { return dos::FixedClockReading(2024, 3, 7, 14, 5, 9); });
  {
    ScriptedBackup first;
    ASSERT_TRUE(first.Init("C:\\DATA", "A:\\", BackupFileList()));
    ASSERT_EQ(first.status().code(), 0);
  }
  dos::File other;
  ASSERT_EQ(other.Create("A:\\OTHER.TXT"), dos::kOk);
  ASSERT_EQ(other.Close(), dos::kOk);
  ASSERT_EQ(dos::SetDriveFaults('A', dos::DriveFaults::FullAfter(kMinimumFreeSpace - 1)), dos::kOk);
  dos::SetClock([] { return dos::FixedClockReading(2024, 3, 8, 9, 0, 0); });  // another run
  ScriptedBackup engine;  // answers Yes: overwrite, then erase
  engine.prompts_allowed = 1;
  ASSERT_TRUE(engine.Init("C:\\DATA", "A:\\", BackupFileList()));
  EXPECT_EQ(engine.questions, (std::vector<int>{kQuestionOverwriteSet, kQuestionEraseDisk}));
  EXPECT_EQ(engine.warnings, (std::vector<int>{kWarningOtherFiles, kWarningNoSpace}));
  EXPECT_EQ(engine.status().code(), kStatusUserQuit);
  EXPECT_FALSE(dos::GetFileAttributes("A:\\OTHER.TXT").ok());
  dos::ClearDriveFaults('A');
}

}  // namespace
}  // namespace kirva::backup
