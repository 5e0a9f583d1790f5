// kirvabak end to end over 360 KB floppy images: a data set larger than one disk spreads over
// several images, swapped in the drive when the prompts ask for them; every disk written is
// checked with fsck.fat, and the restore reads the disks back in turn.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/disk/image_test_support.h"
#include "platform/dos/directory_search.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/floppy_drive.h"
#include "tools/backup/engines/file_replacement.h"
#include "tools/backup/format/format_floppy.h"
#include "tools/kirvabak/kirvabak_program.h"

namespace kirva::backup {
namespace {

namespace dt = disk::testing;
namespace fs = std::filesystem;

constexpr size_t k360KImageBytes = 368640;
const std::string kVolume = "A:\\KIRVA\xFF\xFF\xFF.BAK";

// One prompt or question the program shows: the text expected on the terminal since the last
// answer, what is done at the drive, and the answer typed.
struct Step {
  std::string expect;
  std::function<void()> action;
  std::string answer = "";
};

class KirvabakFloppyTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    if (!dt::HaveTool("fsck.fat")) GTEST_SKIP() << "dosfstools missing";
    drive_image = Host("a.img");
    dos::SetDriveTable(dos::ParseDriveTable("C=" + Host("c") + ";A=floppy360:" + drive_image));
    dos::InstallFloppyDrives();
    dos::SetClock([] { return dos::FixedClockReading(2024, 3, 7, 14, 5, 9); });
    // About 560 KB of set: the first file hardly compresses.
    MakeHostFile("c/data/KIRVA_1.DAT", "");
    dt::WriteWholeFile(Host("c/data/KIRVA_1.DAT"), dt::PatternBytes(500000, 7));
    std::string text;
    for (int i = 0; i < 6000; ++i) text += "household " + std::to_string(i) + "\r\n";
    MakeHostFile("c/data/KIRVA_2.IDX", text);
    MakeHostFile("c/data/bin/KIRVACLR.DAT", "colours");
  }
  void TearDown() override {
    dos::SetClock(nullptr);
    dos::SetFloppyBackendFactory(nullptr);
    DosTest::TearDown();
  }

  std::string DiskImage(int disk) { return Host("disk" + std::to_string(disk) + ".img"); }
  // Takes the disk now in the drive out (kept in its own image) and puts disk `disk` in.
  void Insert(int disk) {
    if (inserted >= 0) fs::copy_file(drive_image, DiskImage(inserted), fs::copy_options::overwrite_existing);
    fs::remove(drive_image);
    fs::copy_file(DiskImage(disk), drive_image);
    ::chmod(drive_image.c_str(), (::stat(DiskImage(disk).c_str(), &st_), st_.st_mode));
    inserted = disk;
  }
  void Eject() {
    if (inserted >= 0) fs::copy_file(drive_image, DiskImage(inserted), fs::copy_options::overwrite_existing);
    fs::remove(drive_image);
    inserted = -1;
  }
  void BlankDisk(int disk) { dt::WriteWholeFile(DiskImage(disk), std::vector<uint8_t>(k360KImageBytes, 0)); }
  void FormattedDisk(int disk) {
    BlankDisk(disk);
    Insert(disk);
    FormatMachine machine = CurrentFormatMachine();
    ASSERT_EQ(FormatFloppyOn(machine, 0, 1, false, 0, "SPARE", nullptr), 0);
    Eject();
  }

  // `live`: as on a terminal.
  int Run(std::vector<std::string> args, std::vector<Step> steps, bool live = false) {
    out.str("");
    size_t next = 0;
    size_t seen = 0;
    auto reader = [&]() -> std::optional<std::string> {
      const std::string recent = out.str().substr(seen);
      seen = out.str().size();
      if (next >= steps.size()) {
        ADD_FAILURE() << "unexpected prompt: " << recent;
        return std::nullopt;
      }
      const Step& step = steps[next++];
      EXPECT_NE(recent.find(step.expect), std::string::npos) << "step " << next << ": " << recent;
      if (step.action) step.action();
      return step.answer;
    };
    const int code = RunKirvabak(args, reader, out, out, live);
    EXPECT_EQ(next, steps.size()) << out.str();
    return code;
  }

  // C:\DATA backed up on formatted disks 1 and 2, neither left in the drive.
  void BackUpOnTwoDisks();

  std::string Volume1Header() {
    dos::File f;
    std::string bytes(134, '\0');
    if (f.Open(kVolume, dos::kOpenRead) == dos::kOk) f.Read({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
    return bytes;
  }

  std::string drive_image;
  int inserted = -1;
  struct stat st_ {};
  std::ostringstream out;
  std::ostringstream err;
};

std::string Prompt(int disk);

void KirvabakFloppyTest::BackUpOnTwoDisks() {
  FormattedDisk(1);
  FormattedDisk(2);
  ASSERT_EQ(Run({"backup", "C:\\DATA", "A:"},
                {{Prompt(1), [&] { Insert(1); }}, {Prompt(2), [&] { Insert(2); }},
                 {"Please reinsert", [&] { Insert(1); }}}),
            kExitSuccess)
      << out.str();
  Eject();
}

std::string Prompt(int disk) { return "Please label a newly formatted disk as \n\"Kirvandelstrome Backup Disk #" + std::to_string(disk) + "\"\nand insert it in drive A."; }

TEST_F(KirvabakFloppyTest, ASetSpreadsOverDisksSwappedAtThePrompts) {
  BlankDisk(1);     // all zero: offered for formatting
  FormattedDisk(2);
  ::chmod(DiskImage(2).c_str(), 0444);  // write protected at first
  FormattedDisk(3);
  const int code = Run({"backup", "C:\\DATA", "A:"},
                       {{Prompt(1), [&] { Insert(1); }},
                        {"The inserted disk was not formatted.\n\nDo you wish to format the disk?", nullptr},
                        {Prompt(2), nullptr},  // disk 1 is still in the drive
                        {"Warning: You reinserted a backup disk.\n\a" + Prompt(2), [&] { Insert(2); }},
                        {"Warning: The disk is write protected.\n\a" + Prompt(2),
                         [&] {
                           Eject();
                           ::chmod(DiskImage(2).c_str(), 0644);
                           Insert(2);
                         }},
                        {"Please reinsert the disk labeled \n\"Kirvandelstrome Backup Disk #1\"\ninto drive A.", nullptr},
                        {"Warning: The wrong disk was inserted.\n\aPlease reinsert the disk labeled",
                         [&] {
                           Eject();
                           ::chmod(DiskImage(1).c_str(), 0444);
                           Insert(1);
                         }},
                        // Disk 1 write-protected cannot take the final header.
                        {"Warning: The wrong disk was inserted.\n\aPlease reinsert the disk labeled",
                         [&] {
                           Eject();
                           ::chmod(DiskImage(1).c_str(), 0644);
                           Insert(1);
                         }}});
  EXPECT_EQ(code, kExitSuccess) << out.str();
  EXPECT_NE(out.str().find("Information: Backup was successful."), std::string::npos) << out.str();
  // On a pipe the formatting shows a line per tenth of the disk.
  EXPECT_NE(out.str().find("Formatting Track  0     0% complete\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Track 39   100% complete\nWriting boot and FAT\nFormatted successfully\n"), std::string::npos)
      << out.str();
  size_t tenths = 0;
  for (size_t at = out.str().find("% complete"); at != std::string::npos; at = out.str().find("% complete", at + 1)) ++tenths;
  EXPECT_EQ(tenths, 11u) << out.str();
  // Disk 1 carries the label and the final header: complete, two volumes.
  const std::string header = Volume1Header();
  EXPECT_EQ(header.substr(0, 34), "Kirvandelstrome Backup File #    1");
  EXPECT_EQ(header[45], 2);
  EXPECT_EQ(header[53], 1);
  const auto label = dos::FindAll("A:\\*.*", dos::kAttrVolumeLabel);
  ASSERT_TRUE(label.ok());
  ASSERT_EQ(label.value.size(), 1u);
  EXPECT_EQ(label.value[0].name, "KV BACKU.P");
  Eject();
  for (int disk : {1, 2}) EXPECT_EQ(dt::FsckComplaints(DiskImage(disk)), "") << "disk " << disk;

  // Another backup run's disk 2 (another time in its header).
  fs::copy_file(DiskImage(2), DiskImage(4));
  Insert(4);
  ASSERT_EQ(dos::SetFileAttributes(kVolume, 0), dos::kOk);
  dos::File f;
  ASSERT_EQ(f.Open(kVolume, dos::kOpenReadWrite), dos::kOk);
  ASSERT_EQ(f.Seek(40).error, dos::kOk);
  const uint8_t other_time[4] = {1, 0, 0, 0};
  ASSERT_EQ(f.Write(other_time).error, dos::kOk);
  ASSERT_EQ(f.Close(), dos::kOk);
  Eject();

  const std::string insert1 = "Please insert the disk labeled \n\"Kirvandelstrome Backup Disk #1\"\ninto drive A.";
  const std::string insert2 = "Please insert the disk labeled \n\"Kirvandelstrome Backup Disk #2\"\ninto drive A.";
  ASSERT_EQ(dos::MakeDirectory("C:\\BACK"), dos::kOk);
  EXPECT_EQ(Run({"restore", "A:", "C:\\BACK"},
                {{insert1, [&] { Insert(2); }},
                 {"Warning: The wrong disk was inserted.\n\a" + insert1, [&] { Insert(1); }},
                 {insert2, [&] { Insert(4); }},
                 {"Warning: The wrong disk was inserted.\n\a" + insert2, [&] { Insert(2); }}}),
            kExitSuccess)
      << out.str();
  for (const auto& [restored, original] : {std::pair{"KIRVA_1.DAT", "KIRVA_1.DAT"}, std::pair{"KIRVA_2.IDX", "KIRVA_2.IDX"},
                                            std::pair{"BIN/KIRVACLR.DAT", "bin/KIRVACLR.DAT"}}) {
    EXPECT_EQ(dt::ReadWholeFile(Host(std::string("c/BACK/") + restored)),
              dt::ReadWholeFile(Host(std::string("c/data/") + original)))
        << restored;
  }

  // Listing a disk piped into a file: the prompt, answered "y", goes to standard error, and
  // standard output holds the listing alone.
  Eject();
  Insert(1);
  std::ostringstream data;
  std::ostringstream talk;
  ASSERT_EQ(RunKirvabak({"list", "A:"}, [] { return std::optional<std::string>("y"); }, data, talk), kExitSuccess);
  EXPECT_EQ(data.str().find("KIRVA_1.DAT "), 0u) << data.str();
  EXPECT_EQ(data.str().find("Please"), std::string::npos) << data.str();
  EXPECT_NE(talk.str().find(insert1), std::string::npos) << talk.str();

  // A header that counts another number of disks: no disk past its count is asked for, and a
  // set that ends before its last counted disk is no whole set.
  for (const uint8_t count : {uint8_t{1}, uint8_t{3}}) {
    SCOPED_TRACE(count);
    Eject();
    fs::copy_file(DiskImage(1), DiskImage(5), fs::copy_options::overwrite_existing);
    Insert(5);
    ASSERT_EQ(dos::SetFileAttributes(kVolume, 0), dos::kOk);
    ASSERT_EQ(f.Open(kVolume, dos::kOpenReadWrite), dos::kOk);
    ASSERT_EQ(f.Seek(45).error, dos::kOk);
    ASSERT_EQ(f.Write({&count, 1}).error, dos::kOk);
    ASSERT_EQ(f.Close(), dos::kOk);
    Eject();
    std::vector<Step> steps = {{insert1, [&] { Insert(5); }}};
    if (count == 3) steps.push_back({insert2, [&] { Insert(2); }});
    EXPECT_EQ(Run({"verify", "A:"}, steps), kExitFailure);
    EXPECT_NE(out.str().find("The backup files are corrupt."), std::string::npos) << out.str();
  }
}

// A restore ended while it waits for disk 2 has written only temporary files; the data files
// it would replace are as they were. Ended by SIGINT, SIGTERM or SIGHUP it cancels first and
// removes them (and then ends by that signal); after SIGKILL the next run removes them.
TEST_F(KirvabakFloppyTest, ARestoreEndedHalfWayLeavesTheDataFiles) {
  BackUpOnTwoDisks();
  Insert(1);
  const auto before = dt::ReadWholeFile(Host("c/data/KIRVA_1.DAT"));
  for (const int signal : {SIGKILL, SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    for (const auto& entry : fs::directory_iterator(Host("c/data"))) {
      if (entry.path().filename().string().starts_with("~")) fs::remove(entry.path());
    }
    dt::WriteWholeFile(Host("c/data/KIRVA_1.DAT"), {'o', 'l', 'd'});
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const std::string output = Host("out.txt");
    fs::remove(output);  // the last round's
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(input[0], 0);
      const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::setenv("KIRVA_DRIVES", ("C=" + Host("c") + ";A=floppy360:" + drive_image).c_str(), 1);
      const std::string bin = std::string(KIRVA_BINARY_DIR) + "/bin/kirvabak";
      ::execl(bin.c_str(), bin.c_str(), "restore", "A:", "C:\\DATA", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    ASSERT_EQ(::write(input[1], "\n", 1), 1);  // disk 1 is in the drive
    // Wait (without a deadline that could fail a slow machine: the prompt always comes) until
    // disk 2 is asked for, then end the process at once.
    bool asked = false;
    for (int i = 0; i < 6000 && !asked; ++i) {
      const auto shown = dt::ReadWholeFile(output);
      asked = std::string(shown.begin(), shown.end()).find("Disk #2") != std::string::npos;
      if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(asked);
    bool temporary = false;
    for (const auto& entry : fs::directory_iterator(Host("c/data"))) {
      temporary = temporary || entry.path().filename().string().starts_with("~RESTORE.");
    }
    EXPECT_TRUE(temporary);  // disk 1's part of the first file
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(input[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(dt::ReadWholeFile(Host("c/data/KIRVA_1.DAT")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // After SIGKILL the next run into the directory removes them.
    if (signal == SIGKILL) {
      EXPECT_EQ(FinishInterruptedReplacement("C:\\DATA\\").outcome, RecoveryOutcome::kDiscarded);
    }
    for (const auto& entry : fs::directory_iterator(Host("c/data"))) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("~")) << entry.path();
    }
  }
  EXPECT_NE(before.size(), 3u);
}

// A restore whose second disk is cut short (its volume file, or the disk image itself) fails
// and leaves nothing it made in the destination, the files restored whole from disk 1 included.
TEST_F(KirvabakFloppyTest, ARestoreFromACutShortDiskLeavesNothingBehind) {
  MakeHostFile("c/data/KIRVA_1.DAT", "members");  // restored whole from disk 1
  MakeHostFile("c/data/KIRVA_1.IDX", "index");
  dt::WriteWholeFile(Host("c/data/KIRVA_3.DAT"), dt::PatternBytes(500000, 7));
  BackUpOnTwoDisks();
  const std::string insert1 = "Please insert the disk labeled \n\"Kirvandelstrome Backup Disk #1\"\ninto drive A.";
  const std::string insert2 = "Please insert the disk labeled \n\"Kirvandelstrome Backup Disk #2\"\ninto drive A.";
  const std::vector<uint8_t> disk2 = dt::ReadWholeFile(DiskImage(2));
  for (const bool image_cut : {false, true}) {
    SCOPED_TRACE(image_cut);
    dt::WriteWholeFile(DiskImage(2), disk2);
    if (image_cut) {
      fs::resize_file(DiskImage(2), 100000);
    } else {
      Insert(2);
      dos::File f;
      ASSERT_EQ(dos::SetFileAttributes(kVolume, 0), dos::kOk);
      ASSERT_EQ(f.Open(kVolume, dos::kOpenReadWrite), dos::kOk);
      ASSERT_EQ(f.Seek(1000).error, dos::kOk);
      ASSERT_EQ(f.Truncate(), dos::kOk);
      ASSERT_EQ(f.Close(), dos::kOk);
      Eject();
    }
    fs::remove_all(Host("c/BACK"));
    ASSERT_EQ(dos::MakeDirectory("C:\\BACK"), dos::kOk);
    EXPECT_EQ(Run({"restore", "A:", "C:\\BACK"}, {{insert1, [&] { Insert(1); }}, {insert2, [&] { Insert(2); }}}),
              kExitFailure);
    EXPECT_NE((out.str() + err.str()).find("Restore was unsuccessful."), std::string::npos) << out.str() << err.str();
    EXPECT_TRUE(fs::is_empty(Host("c/BACK")));
    Eject();
  }
}

// A floppy drive's root is a destination whatever is in the drive: a blank disk (a 0-byte
// image of a drive of no set size) is offered for formatting and takes the set, an empty drive
// (no image) is told at the prompt.
TEST_F(KirvabakFloppyTest, ABlankOrEmptyDriveGetsTheDiskPrompts) {
  dos::SetDriveTable(dos::ParseDriveTable("C=" + Host("c") + ";A=floppy:" + drive_image));
  dos::InstallFloppyDrives();
  dt::WriteWholeFile(drive_image, {});
  EXPECT_EQ(Run({"backup", "C:\\DATA", "A:\\"},
                {{Prompt(1), nullptr}, {"The inserted disk was not formatted.\n\nDo you wish to format the disk?", nullptr}},
                true),
            kExitSuccess)
      << out.str();
  // On a terminal the track line is rewritten in place as the tracks go.
  EXPECT_NE(out.str().find("\rFormatting Track  1     1% complete\x1b[K\rVerifying  Track  1     1% complete\x1b[K"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("100% complete\x1b[K\r\x1b[KWriting boot and FAT\nFormatted successfully\n"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Information: Backup was successful."), std::string::npos) << out.str();
  fs::remove(drive_image);
  EXPECT_EQ(Run({"backup", "C:\\DATA", "A:\\"},
                {{Prompt(1), nullptr}, {"Warning: A disk was not inserted.\n\a" + Prompt(1), nullptr, "c"}}),
            kExitFailure)
      << out.str();
  EXPECT_NE(out.str().find("Error: User Quit."), std::string::npos) << out.str();
  // The input ending at a disk prompt is the run's one error, and names the disk.
  std::ostringstream data;
  std::ostringstream talk;
  EXPECT_EQ(RunKirvabak({"list", "A:"}, [] { return std::optional<std::string>(); }, data, talk), kExitFailure);
  EXPECT_EQ(data.str(), "");
  EXPECT_NE(talk.str().find("\nError: the input ended while Kirvandelstrome Backup Disk #1 in drive A: was needed.\n"),
            std::string::npos)
      << talk.str();
  EXPECT_EQ(talk.str().find("Error:"), talk.str().rfind("Error:")) << talk.str();
}

// An unattended backup (--yes, standard input at its end): the first disk, a blank one, is taken
// as inserted and formatted; the prompt for disk 2 meets the end of input, and the run fails
// with a line naming that disk.
TEST_F(KirvabakFloppyTest, AnUnattendedBackupTakesTheFirstDiskAndFailsAtTheSecond) {
  BlankDisk(1);
  Insert(1);
  const std::string output = Host("out.txt");
  const std::string command = "KIRVA_DRIVES='C=" + Host("c") + ";A=floppy360:" + drive_image + "' " +
                              std::string(KIRVA_BINARY_DIR) + "/bin/kirvabak backup --yes 'C:\\DATA' 'A:' </dev/null >" +
                              output + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitFailure);
  const auto bytes = dt::ReadWholeFile(output);
  const std::string shown(bytes.begin(), bytes.end());
  EXPECT_EQ(shown.find("\a" + Prompt(1) + "\n[Enter] OK, [Esc/c] Cancel: (--yes: the disk is taken as inserted)\n"), 0u)
      << shown;
  EXPECT_NE(shown.find("Formatted successfully"), std::string::npos) << shown;
  EXPECT_NE(shown.find(Prompt(2)), std::string::npos) << shown;
  // One error, which names the disk.
  EXPECT_NE(shown.find("Error: the input ended while Kirvandelstrome Backup Disk #2 in drive A: was needed.\n\n"
                       "Backup was unsuccessful."),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("Error:"), shown.rfind("Error:")) << shown;
  EXPECT_EQ(shown.find("Backup was successful."), std::string::npos) << shown;
}

}  // namespace
}  // namespace kirva::backup
