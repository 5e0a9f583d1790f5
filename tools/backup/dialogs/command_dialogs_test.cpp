// The Backup and Restore commands on the headless screen: every box they open is taken as it
// is shown (its text, size and title) and answered with scripted keys, so the tests read as
// the conversation a user has with the commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/disk/image_test_support.h"
#include "platform/dos/directory_search.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/floppy_drive.h"
#include "platform/textui/keys.h"
#include "platform/textui/test_app.h"
#include "tools/backup/dialogs/backup_command.h"
#include "tools/backup/engines/backup_engine.h"
#include "tools/backup/format/format_floppy.h"
#include "tools/backup/dialogs/restore_command.h"

namespace kirva::backup {
namespace {

using textui::KeyCode;

// One modal box as it was shown.
struct Shown {
  int width = 0;
  int height = 0;
  std::string screen;  // every row, joined by '\n'
  bool Has(const std::string& s) const { return screen.find(s) != std::string::npos; }
};

class CommandDialogsTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dos::SetClock([] { return dos::FixedClockReading(2024, 3, 7, 14, 5, 9); });
    MakeHostFile("c/data/KIRVA_1.DAT", std::string(3000, 'a') + "members");
    MakeHostFile("c/data/KIRVA_1.IDX", "index");
    MakeHostFile("c/data/bin/KIRVACLR.DAT", "colours");
    ASSERT_EQ(dos::ChangeDirectory("C:\\DATA"), dos::kOk);
    // Each time a modal box waits for input with nothing left to read, it is recorded and
    // the next answer is typed.
    backend.SetIdleHook([this] {
      if (app.TopModal() == nullptr || answers_.empty()) return;
      Shown s{app.TopModal()->Size().x, app.TopModal()->Size().y, ""};
      for (int y = 0; y < 25; ++y) s.screen += app.Row(y) + "\n";
      shown.push_back(s);
      if (auto action = actions_.find(shown.size() - 1); action != actions_.end()) action->second();
      for (KeyCode k : answers_.front()) backend.PushKey(k);
      answers_.erase(answers_.begin());
    });
  }
  void TearDown() override {
    dos::SetClock(nullptr);
    dos::SetFloppyBackendFactory(nullptr);
    DosTest::TearDown();
  }
  void Answer(std::vector<std::vector<KeyCode>> answers) {
    answers_ = std::move(answers);
    actions_.clear();
  }
  // Something done (a disk changed) when box number `index` (from 0) shows, before its answer.
  void When(size_t index, std::function<void()> action) { actions_[index] = std::move(action); }
  // Keys that type a directory into a change-directory dialog and choose it.
  static std::vector<KeyCode> TypeDirectory(const std::string& dir) {
    std::vector<KeyCode> keys{textui::kbCtrlY};
    for (char c : dir) keys.push_back(static_cast<KeyCode>(static_cast<uint8_t>(c)));
    keys.push_back(textui::kbEnter);
    return keys;
  }

  textui::HeadlessBackend backend{80, 25};
  textui::TestApp app{backend};
  std::vector<Shown> shown;

 private:
  std::vector<std::vector<KeyCode>> answers_;
  std::map<size_t, std::function<void()>> actions_;
};

const std::vector<KeyCode> kEnter{textui::kbEnter};
const std::vector<KeyCode> kSpace{textui::kbSpace};
const std::vector<KeyCode> kEsc{textui::kbEsc};

TEST_F(CommandDialogsTest, BackupToADirectoryAndOverwriteIt) {
  Answer({kEnter, TypeDirectory("D:\\"), kEnter});
  RunBackupCommand();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[0].Has(" Backup From ")) << shown[0].screen;
  EXPECT_TRUE(shown[0].Has("Help"));
  EXPECT_TRUE(shown[1].Has(" Backup To "));
  EXPECT_TRUE(shown[2].Has(" Information "));
  EXPECT_TRUE(shown[2].Has("Backup was successful."));
  EXPECT_EQ(shown[2].width, 40);
  EXPECT_EQ(shown[2].height, 9);
  // The progress dialog stays behind the result box until the engine goes.
  EXPECT_TRUE(shown[2].Has("Destination : D:\\")) << shown[2].screen;
  EXPECT_EQ(dos::GetCurrentDirectory().value, "C:\\DATA");  // put back after the dialogs

  // Again: the overwrite question (Yes focused), then No as the answer.
  shown.clear();
  Answer({kEnter, TypeDirectory("D:\\"), {textui::kbTab, textui::kbSpace}, kEnter});
  RunBackupCommand();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(shown[2].Has(" Confirm "));
  EXPECT_TRUE(shown[2].Has("A Kirvandelstrome backup file already exists."));
  EXPECT_TRUE(shown[2].Has("Date: 03/07/24  Time: 14:05:09"));
  EXPECT_TRUE(shown[2].Has("Do you want to overwrite it?"));
  EXPECT_EQ(shown[2].width, 51);
  EXPECT_EQ(shown[2].height, 11);
  EXPECT_TRUE(shown[3].Has(" Error "));
  EXPECT_TRUE(shown[3].Has("User Quit."));
  EXPECT_TRUE(shown[3].Has("Backup was unsuccessful."));

  // Yes (the focused button) overwrites.
  shown.clear();
  Answer({kEnter, TypeDirectory("D:\\"), kSpace, kEnter});
  RunBackupCommand();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(shown[3].Has("Backup was successful."));
}

TEST_F(CommandDialogsTest, CancelledDirectoryDialogsEndWithoutAMessage) {
  Answer({kEsc});
  RunBackupCommand();
  Answer({kEnter, kEsc});
  RunBackupCommand();
  Answer({kEsc});
  RunRestoreCommand();
  EXPECT_EQ(shown.size(), 4u);
  for (const Shown& s : shown) EXPECT_FALSE(s.Has("unsuccessful"));
}

TEST_F(CommandDialogsTest, RestoreAfterTheDosShellWarning) {
  Answer({kEnter, TypeDirectory("D:\\"), kEnter});
  RunBackupCommand();
  ASSERT_EQ(dos::DeleteFile("C:\\DATA\\KIRVA_1.IDX"), dos::kOk);
  MakeHostFile("c/data/KIRVADOS.$$$", "");

  // No is focused: Space ends the command.
  shown.clear();
  Answer({kSpace});
  RunRestoreCommand();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].Has("You should NOT run the restore from a Kirvandelstrome DOS Shell!"));
  EXPECT_TRUE(shown[0].Has("Because the file KirvaDOS.$$$ exists, it appears that you are."));
  EXPECT_EQ(shown[0].width, 70);
  EXPECT_EQ(shown[0].height, 11);

  // Yes goes on: Restore From (the root of the current drive), Restore To (the directory the
  // set came from), then the result.
  shown.clear();
  Answer({{textui::kbShiftTab, textui::kbSpace}, TypeDirectory("D:\\"), kEnter, kEnter});
  RunRestoreCommand();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(shown[1].Has(" Restore From ")) << shown[1].screen;
  EXPECT_TRUE(shown[2].Has(" Restore To "));
  EXPECT_TRUE(shown[2].Has("C:\\DATA"));
  EXPECT_TRUE(shown[3].Has("Restore was successful.")) << shown[3].screen;
  EXPECT_TRUE(shown[3].Has("Destination : C:\\DATA\\"));
  EXPECT_TRUE(dos::GetFileAttributes("C:\\DATA\\KIRVA_1.IDX").ok());

  // A place without a set.
  shown.clear();
  Answer({{textui::kbShiftTab, textui::kbSpace}, TypeDirectory("C:\\DATA\\BIN"), kEnter});
  RunRestoreCommand();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(shown[2].Has("File Not Found.")) << shown[2].screen;
  EXPECT_TRUE(shown[2].Has("Restore was unsuccessful."));
}

// Directories whose long names start alike are chosen by their own aliases: the set goes to the
// one chosen only, and the long name cut to 8.3 is no directory.
TEST_F(CommandDialogsTest, ABackupToOneOfTwoLongNamesWithOnePrefix) {
  MakeHostFile("c/x/backups_2024/NOTE.TXT", "2024");
  std::filesystem::create_directories(Host("c/x/backups_2025"));
  Answer({kEnter, TypeDirectory("C:\\X\\BACKUPS_"), kEnter, TypeDirectory("C:\\X\\BACKUP~2"), kEnter});
  RunBackupCommand();
  ASSERT_EQ(shown.size(), 5u);  // From, To, the error, To again, the result
  EXPECT_TRUE(shown[2].Has("Invalid directory.")) << shown[2].screen;
  EXPECT_TRUE(shown[4].Has("Backup was successful.")) << shown[4].screen;
  EXPECT_TRUE(shown[4].Has("Destination : C:\\X\\BACKUP~2\\")) << shown[4].screen;
  EXPECT_TRUE(HostExists("c/x/backups_2025/KIRVA\u00A0\u00A0\u00A0.BAK"));
  EXPECT_FALSE(HostExists("c/x/backups_2024/KIRVA\u00A0\u00A0\u00A0.BAK"));
  EXPECT_FALSE(HostExists("c/x/BACKUPS_"));
}

// A set taken from the root of a drive: "Restore To" starts in that root, not in the current
// directory.
TEST_F(CommandDialogsTest, RestoreToStartsInTheRootASetCameFrom) {
  MakeHostFile("c/KIRVA_1.DAT", "root members");
  Answer({TypeDirectory("C:\\"), TypeDirectory("D:\\"), kEnter});
  RunBackupCommand();
  ASSERT_EQ(shown.size(), 3u);
  ASSERT_TRUE(shown[2].Has("Backup was successful.")) << shown[2].screen;
  ASSERT_EQ(dos::GetCurrentDirectory().value, "C:\\DATA");

  shown.clear();
  Answer({TypeDirectory("D:\\"), kEsc, kEnter});
  RunRestoreCommand();
  ASSERT_EQ(shown.size(), 3u);
  ASSERT_TRUE(shown[1].Has(" Restore To ")) << shown[1].screen;
  // The name line holds the root; the current directory C:\DATA is nowhere as a path.
  EXPECT_TRUE(shown[1].Has("   C:\\    ")) << shown[1].screen;
  EXPECT_FALSE(shown[1].Has("C:\\DATA")) << shown[1].screen;
  EXPECT_TRUE(shown[2].Has("User Quit."));
}

TEST_F(CommandDialogsTest, FloppyPromptsAndQuestions) {
  const std::string image = Host("a.img");
  dos::SetDriveTable(dos::ParseDriveTable("C=" + Host("c") + ";D=" + Host("d") + ";A=floppy360:" + image));
  dos::InstallFloppyDrives();
  ASSERT_EQ(dos::ChangeDirectory("C:\\DATA"), dos::kOk);
  dos::SetCurrentDrive('C');
  // The drive is chosen with a formatted disk in it; a blank one (no boot sector) is put in
  // at the disk prompt.
  auto formatted_disk = [&] {
    disk::testing::WriteWholeFile(image, {});
    FormatMachine machine = CurrentFormatMachine();
    ASSERT_EQ(FormatFloppyOn(machine, 0, 1, false, 0, "", nullptr), 0);
  };
  auto blank_disk = [&] { disk::testing::WriteWholeFile(image, {}); };
  formatted_disk();
  // Disk prompt OK; the format question (Yes focused) answered No; no space on a blank disk;
  // the prompt again, cancelled.
  Answer({kEnter, TypeDirectory("A:\\"), kEnter, {textui::kbTab, textui::kbSpace}, kEnter, kEsc, kEnter});
  When(2, blank_disk);
  const int beeps = backend.BeepCount();
  RunBackupCommand();
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_TRUE(shown[2].Has("Please label a newly formatted disk as")) << shown[2].screen;
  EXPECT_TRUE(shown[2].Has("\"Kirvandelstrome Backup Disk #1\""));
  EXPECT_TRUE(shown[2].Has("and insert it in drive A."));
  EXPECT_EQ(shown[2].width, 44);
  EXPECT_EQ(shown[2].height, 9);
  EXPECT_TRUE(shown[3].Has("The inserted disk was not formatted."));
  EXPECT_TRUE(shown[3].Has("Do you wish to format the disk?"));
  EXPECT_EQ(shown[3].width, 41);
  EXPECT_EQ(shown[3].height, 9);
  EXPECT_TRUE(shown[4].Has(" Warning "));
  EXPECT_TRUE(shown[4].Has("There is not enough free disk space"));  // wrapped in the box
  EXPECT_TRUE(shown[4].Has("to do a backup."));
  EXPECT_TRUE(shown[6].Has("User Quit."));
  EXPECT_EQ(backend.BeepCount() - beeps, 2);

  // Format: Yes; the disk is formatted with the label and takes the set.
  formatted_disk();
  shown.clear();
  Answer({kEnter, TypeDirectory("A:\\"), kEnter, kSpace, kEnter});
  When(2, blank_disk);
  RunBackupCommand();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_TRUE(shown[4].Has("Backup was successful.")) << shown[4].screen;
  const auto label = dos::FindAll("A:\\*.*", dos::kAttrVolumeLabel);
  ASSERT_TRUE(label.ok());
  ASSERT_EQ(label.value.size(), 1u);
  EXPECT_EQ(label.value[0].name, "KV BACKU.P");  // as a directory search shows a label

  // A later backup onto that disk with another file on it: the overwrite question, then the
  // erase question with No focused; No keeps the other file.
  dos::SetClock([] { return dos::FixedClockReading(2024, 3, 8, 8, 0, 0); });
  dos::File other;
  ASSERT_EQ(other.Create("A:\\OTHER.TXT"), dos::kOk);
  ASSERT_EQ(other.Close(), dos::kOk);
  shown.clear();
  Answer({kEnter, TypeDirectory("A:\\"), kEnter, kSpace, kSpace, kEnter});
  RunBackupCommand();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_TRUE(shown[3].Has("Date: 03/07/24  Time: 14:05:09")) << shown[3].screen;
  EXPECT_TRUE(shown[4].Has("The inserted disk already contains other files.")) << shown[4].screen;
  EXPECT_TRUE(shown[4].Has("Do you wish to erase the disk?"));
  EXPECT_EQ(shown[4].width, 53);
  EXPECT_EQ(shown[4].height, 9);
  EXPECT_TRUE(shown[5].Has("Backup was successful.")) << shown[5].screen;
  EXPECT_TRUE(dos::GetFileAttributes("A:\\OTHER.TXT").ok());
}

// The root of a floppy drive is a choice in Backup To whatever is in the drive: a blank disk
// (a 0-byte image) is offered for formatting and takes the set; an empty drive (no image) is
// told at the disk prompt.
TEST_F(CommandDialogsTest, BackupToAFloppyDriveWithABlankDiskOrNone) {
  const std::string image = Host("a.img");
  dos::SetDriveTable(dos::ParseDriveTable("C=" + Host("c") + ";A=floppy:" + image));
  dos::InstallFloppyDrives();
  ASSERT_EQ(dos::ChangeDirectory("C:\\DATA"), dos::kOk);
  dos::SetCurrentDrive('C');

  disk::testing::WriteWholeFile(image, {});
  // Backup To A:\, the disk prompt, Yes to formatting.
  Answer({kEnter, TypeDirectory("A:\\"), kEnter, kEnter, kEnter});
  RunBackupCommand();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_FALSE(shown[2].Has("Invalid directory.")) << shown[2].screen;
  EXPECT_TRUE(shown[2].Has("and insert it in drive A.")) << shown[2].screen;
  EXPECT_TRUE(shown[3].Has("The inserted disk was not formatted.")) << shown[3].screen;
  EXPECT_TRUE(shown[4].Has("Backup was successful.")) << shown[4].screen;
  EXPECT_TRUE(dos::GetFileAttributes("A:\\KIRVA\xFF\xFF\xFF.BAK").ok());
  EXPECT_EQ(dos::GetCurrentDirectory().value, "C:\\DATA");

  std::filesystem::remove(image);
  shown.clear();
  // Backup To A:\, the disk prompt, the warning, the prompt again cancelled.
  Answer({kEnter, TypeDirectory("A:\\"), kEnter, kEnter, kEsc, kEnter});
  RunBackupCommand();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_TRUE(shown[2].Has("and insert it in drive A.")) << shown[2].screen;
  EXPECT_TRUE(shown[3].Has("A disk was not inserted.")) << shown[3].screen;
  EXPECT_TRUE(shown[4].Has("and insert it in drive A.")) << shown[4].screen;
  EXPECT_TRUE(shown[5].Has("User Quit.")) << shown[5].screen;
}

}  // namespace
}  // namespace kirva::backup
