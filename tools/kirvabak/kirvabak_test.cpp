// kirvabak end to end over host directories: backup, list, verify and restore through the DOS
// layer with scripted answers at the terminal, and the failures a user or a damaged set brings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"
#include "tools/backup/engines/backup_engine.h"
#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/replacement_record.h"
#include "tools/kirvabak/kirvabak_program.h"
#include "tools/kirvabak/terminal_conversation.h"

namespace kirva::backup {
namespace {

// DOS paths in these tests spell the set's file with three raw 0xFF bytes, filling the
// eight-character base name after the five letters. The host-side name of the same file has no
// such bytes, so this constant suits dos:: calls and not host paths.
const std::string kVolume = "KIRVA\xFF\xFF\xFF.BAK";

// Runs the whole program inside the test process against temporary drives: host files under c/
// appear as C:, and D: usually holds the set. A test builds the data set, calls Run, then judges
// the exit code, the captured text and a Snapshot of the directories. The clock is process-wide
// state, which is why SetUp and TearDown handle it in pairs.
class KirvabakTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // A fixed moment lets tests compare the volume's stamp and the date in the overwrite question
    // with literal values.
    dos::SetClock([] { return dos::FixedClockReading(2024, 3, 7, 14, 5, 9); });
  }
  void TearDown() override {
    // The clock outlives the fixture object, so it is reset here; otherwise the next test in the
    // process would run at the fixed time.
    dos::SetClock(nullptr);
    DosTest::TearDown();
  }

  // The ten data-set files in C:\DATA (sizes vary; one empty, one read-only).
  void MakeDataSet() {
    // k is the file's position in BackupFileList and sets its size, so reordering that list
    // changes the sizes that other tests expect. File 0 gets no pieces and is the empty one.
    int k = 0;
    for (const std::string& name : BackupFileList()) {
      // The list names one file with a DOS backslash, which a host path needs as a slash. The
      // lower-case spelling also makes the DOS layer match names without regard to case.
      std::string host = name == "BIN\\KIRVACLR.DAT" ? "c/data/bin/kirvaclr.dat" : "c/data/" + name;
      std::string content;
      // File k has 500 * k pieces, with CR LF after each piece whose index divides by 7. For k = 1
      // it starts "member 0", CR LF, "member 1 member 2 " and comes to 5462 bytes.
      for (int i = 0; i < 500 * k; ++i) content += "member " + std::to_string(i * k) + (i % 7 ? " " : "\r\n");
      // File 3 becomes 4003 bytes, a long run of zeros and then three odd values, so binary data
      // goes through the compressor as well as text. The length is given explicitly because a
      // literal would end at its first NUL.
      if (k == 3) content = std::string(4000, '\0') + "\x01\x02\xFF";
      MakeHostFile(host, content);
      ++k;
    }
    ASSERT_EQ(dos::SetFileAttributes("C:\\DATA\\KIRVA_2.DAT", dos::kAttrReadOnly), dos::kOk);
  }

  // Both program streams go to `out`, so a test can search results, prompts and errors in one
  // text, which holds the latest run only. Answers are used up in order; once they are gone the
  // reader returns nullopt, the end of input, which a question does not take as consent.
  int Run(std::vector<std::string> args, std::deque<std::string> answers = {}) {
    out.str("");
    auto reader = [&answers]() -> std::optional<std::string> {
      if (answers.empty()) return std::nullopt;
      std::string a = answers.front();
      answers.pop_front();
      return a;
    };
    return RunKirvabak(args, reader, out, out);
  }

  // Every data-set file of a directory: name, contents, DOS stamp and attributes.
  std::vector<std::string> Snapshot(const std::string& dir) {
    // The result has one string per listed name in list order, so two directories can be compared
    // with ==. `dir` must end in a backslash because names are simply appended. A missing file
    // gets its own entry, so a lost file shows up as a difference instead of shortening the list.
    std::vector<std::string> files;
    for (const std::string& name : BackupFileList()) {
      const std::string path = dir + name;
      dos::DirectorySearch search;
      // A DOS search passes over hidden and system files unless their attributes are asked for, so
      // they are named here to keep such a file from being reported as missing.
      if (search.First(path, dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrSystem | dos::kAttrArchive) != dos::kOk) {
        files.push_back(name + " missing");
        continue;
      }
      dos::File f;
      std::string content(search.entry().size, '\0');
      if (f.Open(path, dos::kOpenRead) == dos::kOk) {
        f.Read({reinterpret_cast<uint8_t*>(content.data()), content.size()});
      }
      // Only the read-only bit is kept from the attributes, so a difference in the archive bit
      // does not make two snapshots unequal.
      files.push_back(name + " " + std::to_string(DosFileTime(search.entry().stamp)) + " " +
                      std::to_string(search.entry().attributes & dos::kAttrReadOnly) + " " + content);
    }
    return files;
  }

  // Flips one byte of the set's volume file at `offset` from the end.
  void CorruptVolume(const std::string& dir, uint32_t offset_from_end) {
    const std::string path = dir + kVolume;
    // The backup leaves its volume read-only, and opening it for writing needs that attribute
    // cleared first. It is not set again afterwards.
    ASSERT_EQ(dos::SetFileAttributes(path, 0), dos::kOk);
    dos::File f;
    ASSERT_EQ(f.Open(path, dos::kOpenReadWrite), dos::kOk);
    const uint32_t size = f.Size().value;
    // The offset counts back from the size, so 1 is the last byte. It must be at least 1 and below
    // the size.
    ASSERT_GT(size, offset_from_end);
    uint8_t b = 0;
    f.Seek(static_cast<int32_t>(size - offset_from_end));
    f.Read({&b, 1});
    // XOR with a nonzero constant is sure to change the byte, and a second call with the same
    // offset brings the old value back. The corruption test relies on this to undo its damage.
    b ^= 0x5A;
    // Reading moved the file position one byte on, so without this second seek the write would hit
    // the following byte.
    f.Seek(static_cast<int32_t>(size - offset_from_end));
    f.Write({&b, 1});
    ASSERT_EQ(f.Close(), dos::kOk);
  }

  // BIN is searched too because one data-set file is restored there. A search that fails, for
  // instance because there is no BIN directory, counts as nothing found. The pattern also matches
  // the ~RESTORE.REC record, not just the numbered files.
  bool AnyTemporaryFile(const std::string& dir) {
    const auto found = dos::FindAll(dir + "~RESTORE.*", dos::kAttrAll);
    const auto in_bin = dos::FindAll(dir + "BIN\\~RESTORE.*", dos::kAttrAll);
    return (found.ok() && !found.value.empty()) || (in_bin.ok() && !in_bin.value.empty());
  }

  std::ostringstream out;
  std::ostringstream err;
};

// Takes one set through all four commands in sequence; the later steps depend on the volume the
// first one writes to D:.
TEST_F(KirvabakTest, BackupListVerifyRestoreGiveBackEveryFile) {
  MakeDataSet();
  ASSERT_EQ(Run({"backup", "C:\\DATA", "D:\\"}), kExitSuccess) << out.str();
  EXPECT_NE(out.str().find("Information: Backup was successful."), std::string::npos);
  // One volume file, read-only, stamped with the moment the backup started.
  const auto volume = dos::FindAll("D:\\" + kVolume, dos::kAttrAll);
  ASSERT_TRUE(volume.ok());
  ASSERT_EQ(volume.value.size(), 1u);
  EXPECT_EQ(volume.value[0].attributes & dos::kAttrReadOnly, dos::kAttrReadOnly);
  EXPECT_EQ(volume.value[0].stamp, (DosDateTime{*PackDosDate({2024, 3, 7}), *PackDosTime({14, 5, 9})}));

  ASSERT_EQ(Run({"list", "D:\\"}), kExitSuccess);
  std::istringstream listing(out.str());
  std::string line;
  // The text before the first space of each line must equal the file list exactly, so a heading or
  // a total line in the listing would fail the comparison.
  std::vector<std::string> names;
  while (std::getline(listing, line)) names.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(names, BackupFileList());
  // KIRVA_1.DAT is file 0 of the data set and therefore empty, which is why its first number is 0.
  EXPECT_NE(out.str().find("KIRVA_1.DAT               0          4 00000000 "), std::string::npos) << out.str();

  ASSERT_EQ(Run({"verify", "D:\\"}), kExitSuccess) << out.str();

  // Standard output carries only the listing and the results; the progress goes to standard
  // error.
  for (const char* verb : {"list", "verify"}) {
    std::ostringstream data;
    std::ostringstream talk;
    // Two separate streams are used here instead of Run, since Run would merge them and hide text
    // sent to the wrong one.
    ASSERT_EQ(RunKirvabak({verb, "--yes", "D:\\"}, [] { return std::optional<std::string>(); }, data, talk), kExitSuccess);
    if (std::string(verb) == "list") {
      EXPECT_EQ(data.str(), listing.str());
      EXPECT_EQ(talk.str(), "");
    } else {
      EXPECT_EQ(data.str(), "Every file of the set checks.\n");
      EXPECT_NE(talk.str().find("KIRVA_1.DAT\n"), std::string::npos);
    }
  }

  // Twice into the same place: the second run replaces the first one's files, read-only or not.
  for (int round = 0; round < 2; ++round) {
    // Round 0 must fail because C:\BACK does not exist and restore does not create its
    // destination. The directory is then made, and round 1 fills it. The restore after the loop is
    // the one that meets existing files, the read-only KIRVA_2.DAT among them.
    ASSERT_EQ(Run({"restore", "D:\\", "C:\\BACK"}), round == 0 ? kExitFailure : kExitSuccess) << out.str();
    if (round == 0) {
      EXPECT_NE(out.str().find("kirvabak: C:\\BACK: no such directory\n"), std::string::npos) << out.str();
      ASSERT_EQ(dos::MakeDirectory("C:\\BACK"), dos::kOk);
    }
  }
  ASSERT_EQ(Run({"restore", "D:\\", "C:\\BACK"}), kExitSuccess) << out.str();
  EXPECT_NE(out.str().find("Information: Restore was successful."), std::string::npos);
  EXPECT_EQ(Snapshot("C:\\BACK\\"), Snapshot("C:\\DATA\\"));
  EXPECT_FALSE(AnyTemporaryFile("C:\\BACK\\"));
}

TEST_F(KirvabakTest, AnExistingSetAsksToOverwriteWithItsDateAndTime) {
  MakeDataSet();
  ASSERT_EQ(Run({"backup", "C:\\DATA", "D:\\"}), kExitSuccess);
  // The clock moves on a day before the second backup, so the 03/07/24 expected in the question
  // can only be the date of the existing set, not the current one.
  dos::SetClock([] { return dos::FixedClockReading(2024, 3, 8, 9, 0, 0); });
  ASSERT_EQ(Run({"backup", "C:\\DATA", "D:\\"}, {"n"}), kExitFailure);
  EXPECT_NE(out.str().find("A Kirvandelstrome backup file already exists.\nDate: 03/07/24  Time: 14:05:09\n\n"
                           "Do you want to overwrite it?"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Error: User Quit.\n\nBackup was unsuccessful."), std::string::npos) << out.str();
  // --yes overwrites without asking for an answer.
  ASSERT_EQ(Run({"backup", "--yes", "C:\\DATA", "D:\\"}), kExitSuccess) << out.str();
  ASSERT_EQ(Run({"verify", "D:\\"}), kExitSuccess);
}

TEST_F(KirvabakTest, FailuresEndWithTheirTexts) {
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  // The directory exists and holds a file, but under a name that is not in the data set, so a
  // backup from it finds nothing to store.
  MakeHostFile("c/empty/readme.txt", "x");
  // Path problems are worded "kirvabak: PATH: cause", while failures inside a backup or restore
  // end with "was unsuccessful". The second case has both an empty source and a missing drive and
  // expects the drive to be named, so the directories are checked before the source is searched.
  for (const Case& c : {Case{{"backup", "C:\\EMPTY", "D:\\"}, "Error: No files were found in source.\n\nBackup was unsuccessful."},
                        Case{{"backup", "C:\\EMPTY", "Q:\\"}, "kirvabak: Q:\\: no such drive\n"},
                        Case{{"backup", "C:\\NOSUCH", "D:\\"}, "kirvabak: C:\\NOSUCH: no such directory\n"},
                        Case{{"backup", "C:\\EMPTY\\README.TXT", "D:\\"}, "kirvabak: C:\\EMPTY\\README.TXT: not a directory\n"},
                        Case{{"restore", "D:\\", "C:\\NOSUCH"}, "kirvabak: C:\\NOSUCH: no such directory\n"},
                        Case{{"restore", "C:\\EMPTY", "D:\\"}, "Error: File Not Found.\n\nRestore was unsuccessful."},
                        Case{{"list", "Q:\\"}, "kirvabak: Q:\\: no such drive\n"},
                        Case{{"verify", "C:\\EMPTY"}, "File Not Found."}}) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    EXPECT_EQ(Run(c.args), kExitFailure);
    EXPECT_NE(out.str().find(c.text), std::string::npos) << out.str();
  }
}

// A wrong command line is told in one line and a pointer to --help, on standard error.
TEST_F(KirvabakTest, UsageAndHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // An unknown option is reported even with no command beside it, whereas --yes alone is accepted
  // as an option and leads to the missing-command text. The comparison is for equality, so
  // additional output would fail it too.
  for (const Case& c : {Case{{}, "a command is needed: backup, restore, list or verify"},
                        Case{{"backup", "C:\\"}, "backup needs SOURCE and DEST"},
                        Case{{"restore", "-y", "C:\\", "D:\\"}, "unknown option '-y'"},
                        Case{{"-y"}, "unknown option '-y'"},
                        Case{{"--yes"}, "a command is needed: backup, restore, list or verify"},
                        Case{{"shrink", "C:\\"}, "unknown command 'shrink'"},
                        Case{{"verify", "C:\\", "D:\\"}, "verify needs one SET_DIR"}}) {
    std::ostringstream data;
    std::ostringstream talk;
    EXPECT_EQ(RunKirvabak(c.args, [] { return std::optional<std::string>(); }, data, talk), kExitUsage);
    EXPECT_EQ(talk.str(), "kirvabak: " + c.line + "\nTry 'kirvabak --help'.\n");
    EXPECT_EQ(data.str(), "");
  }
  EXPECT_EQ(Run({"--help"}), kExitSuccess);
  EXPECT_NE(out.str().find("kirvabak backup  [--yes] SOURCE_DIR DEST_DIR"), std::string::npos);
}

TEST_F(KirvabakTest, AChangedByteInAStreamLeavesTheDataFilesAsTheyWere) {
  MakeDataSet();
  ASSERT_EQ(Run({"backup", "C:\\DATA", "D:\\"}), kExitSuccess);
  ASSERT_EQ(Run({"restore", "D:\\", "C:\\DATA"}), kExitSuccess);
  // The baseline is taken after a good restore over the original files, so the later comparisons
  // are against files that a restore itself has put there.
  const std::vector<std::string> before = Snapshot("C:\\DATA\\");
  // Inside the last streams (the table and early streams sit at the start of the volume).
  for (uint32_t offset : {40u, 300u, 2000u}) {
    SCOPED_TRACE(offset);
    CorruptVolume("D:\\", offset);
    EXPECT_EQ(Run({"verify", "D:\\"}), kExitFailure);
    EXPECT_EQ(Run({"restore", "D:\\", "C:\\DATA"}), kExitFailure);
    const std::string text = out.str();
    EXPECT_TRUE(text.find("The backup files are corrupt.") != std::string::npos ||
                text.find("Bad check sum because file is corrupt.") != std::string::npos)
        << text;
    // The restore fails only on reaching the damaged stream, yet no data file may have changed by
    // then. Decompressed bytes therefore have to wait in temporary files until the whole set has
    // passed, and a failed run has to remove them.
    EXPECT_EQ(Snapshot("C:\\DATA\\"), before);
    EXPECT_FALSE(AnyTemporaryFile("C:\\DATA\\"));
    CorruptVolume("D:\\", offset);  // back as it was
  }
  EXPECT_EQ(Run({"verify", "D:\\"}), kExitSuccess);

  // A set whose final header was never written.
  const std::string path = "D:\\" + kVolume;
  ASSERT_EQ(dos::SetFileAttributes(path, 0), dos::kOk);
  dos::File f;
  ASSERT_EQ(f.Open(path, dos::kOpenReadWrite), dos::kOk);
  const uint8_t incomplete = 0;
  // Byte 53 of the volume tells a finished set from an unfinished one; zero there makes verify,
  // list and restore refuse it.
  f.Seek(53);
  f.Write({&incomplete, 1});
  ASSERT_EQ(f.Close(), dos::kOk);
  for (const char* verb : {"verify", "list"}) {
    EXPECT_EQ(Run({verb, "D:\\"}), kExitFailure);
    EXPECT_NE(out.str().find("Backup files are incomplete."), std::string::npos) << out.str();
  }
  EXPECT_EQ(Run({"restore", "D:\\", "C:\\DATA"}), kExitFailure);
  EXPECT_EQ(Snapshot("C:\\DATA\\"), before);
}

// A crafted table could name any file on the machine; such a set is refused before anything is
// written.
TEST_F(KirvabakTest, ANameOutsideTheDestinationIsRefused) {
  MakeDataSet();
  ASSERT_EQ(Run({"backup", "C:\\DATA", "D:\\"}), kExitSuccess);
  // The names try the parent directory, the root of the drive, a full path, a climb through a
  // subdirectory and a drive letter without a backslash. Each round overwrites the same entry, so
  // the volume need not be rebuilt in between.
  for (const std::string& name : {std::string("..\\EVIL.DAT"), std::string("\\KIRVA_1.DA"), std::string("C:\\KIRVA1.D"),
                                  std::string("A\\..\\..\\X.D"), std::string("C:KIRVA_1.D")}) {
    SCOPED_TRACE(name);
    // The replacement must be exactly as long as "KIRVA_1.DAT", 11 bytes, or the write would leave
    // part of the old name or run into the field after it.
    ASSERT_EQ(name.size(), 11u);
    const std::string path = "D:\\" + kVolume;
    ASSERT_EQ(dos::SetFileAttributes(path, 0), dos::kOk);
    dos::File f;
    ASSERT_EQ(f.Open(path, dos::kOpenReadWrite), dos::kOk);
    f.Seek(135);  // the first entry's name, "KIRVA_1.DAT"
    f.Write({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
    ASSERT_EQ(f.Close(), dos::kOk);
    // The destination sits one level below C:\DATA so that "..\EVIL.DAT" would land in C:\DATA,
    // where it is looked for below.
    ASSERT_EQ(dos::MakeDirectory("C:\\DATA\\NEW"), dos::kOk);
    EXPECT_EQ(Run({"restore", "D:\\", "C:\\DATA\\NEW"}), kExitFailure);
    EXPECT_NE(out.str().find("The backup files are corrupt."), std::string::npos) << out.str();
    const auto written = dos::FindAll("C:\\DATA\\NEW\\*.*", dos::kAttrAll);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.value.size(), 2u);  // "." and ".."
    EXPECT_FALSE(dos::GetFileAttributes("C:\\DATA\\EVIL.DAT").ok());
    EXPECT_FALSE(dos::GetFileAttributes("C:\\KIRVA1.D").ok());
    // DOS removes only empty directories, so this also confirms that nothing was left behind, and
    // it lets the next round create the directory afresh.
    ASSERT_EQ(dos::RemoveDirectory("C:\\DATA\\NEW"), dos::kOk);
  }
}

// A crafted name cannot drive the terminal: list shows its control bytes escaped, and verify
// and restore refuse a name no DOS file can have before showing any.
TEST_F(KirvabakTest, NamesAreShownWithTheirControlBytesEscaped) {
  MakeDataSet();
  ASSERT_EQ(Run({"backup", "C:\\DATA", "D:\\"}), kExitSuccess);
  // These 11 bytes are two terminal sequences, one that sets the window title to X and one that
  // clears the screen, followed by a carriage return.
  const std::string name = "\x1b]2;X\x07\x1b[2J\r";
  ASSERT_EQ(name.size(), 11u);
  const std::string path = "D:\\" + kVolume;
  ASSERT_EQ(dos::SetFileAttributes(path, 0), dos::kOk);
  dos::File f;
  ASSERT_EQ(f.Open(path, dos::kOpenReadWrite), dos::kOk);
  f.Seek(135);  // the first entry's name, "KIRVA_1.DAT"
  f.Write({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
  ASSERT_EQ(f.Close(), dos::kOk);
  ASSERT_EQ(Run({"list", "D:\\"}), kExitSuccess);
  // A control byte is shown as a caret and the character 0x40 above it: ESC, 0x1B, becomes ^[ and
  // BEL, 0x07, becomes ^G. Calling rfind with position 0 tests for a prefix, so the name must open
  // the listing.
  EXPECT_EQ(out.str().rfind("^[]2;X^G^[[2J^M ", 0), 0u) << out.str();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"list", "D:\\"}, {"verify", "D:\\"}, {"restore", "D:\\", "C:\\DATA"}}) {
    Run(args);
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // count as control bytes.
    for (const char c : out.str()) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << args[0];
  }
  EXPECT_EQ(Run({"verify", "D:\\"}), kExitFailure);
  EXPECT_NE(out.str().find("The backup files are corrupt."), std::string::npos) << out.str();
}

TEST_F(KirvabakTest, RestoreNeedsTheSetsSizeAndTwoKilobytesFree) {
  MakeDataSet();
  ASSERT_EQ(Run({"backup", "C:\\DATA", "D:\\"}), kExitSuccess);
  int32_t total = 0;
  for (const std::string& name : BackupFileList()) {
    const auto found = dos::FindAll("C:\\DATA\\" + name, dos::kAttrAll);
    total += static_cast<int32_t>(found.value.front().size);
  }
  // Checks both sides of the limit. The data set totals 266771 bytes, so 268818 free bytes must be
  // refused and 268819 must be enough, even though the old files still take up their space.
  ASSERT_EQ(dos::SetDriveFaults('C', dos::DriveFaults::FullAfter(static_cast<uint64_t>(total) + 2047)), dos::kOk);
  EXPECT_EQ(Run({"restore", "D:\\", "C:\\DATA"}), kExitFailure);
  EXPECT_NE(out.str().find("Not enough free disk space on destination."), std::string::npos) << out.str();
  ASSERT_EQ(dos::SetDriveFaults('C', dos::DriveFaults::FullAfter(static_cast<uint64_t>(total) + 2048)), dos::kOk);
  EXPECT_EQ(Run({"restore", "D:\\", "C:\\DATA"}), kExitSuccess) << out.str();
  dos::ClearDriveFaults('C');
}

// The next restore into a directory deals with the restore a kill left there first and says
// what it did; a damaged record stops it with one error that names the record.
TEST_F(KirvabakTest, ARestoreLeftByAKillIsDealtWithFirst) {
  MakeDataSet();
  ASSERT_EQ(Run({"backup", "C:\\DATA", "D:\\"}), kExitSuccess);
  MakeHostFile("c/data/~RESTORE.##1", "restored bytes of a killed run");
  // The record pairs the temporary file with its target in the phase before any replacement. The
  // restore therefore reports the interrupted run, clears its leftovers and carries on to success.
  MakeHostFile("c/data/~RESTORE.REC", EncodeReplacementRecord({ReplacementPhase::kRestoring,
                                                              {{"~RESTORE.##1", "KIRVA_1.DAT", ""}}}));
  ASSERT_EQ(Run({"restore", "D:\\", "C:\\DATA"}), kExitSuccess) << out.str();
  EXPECT_NE(out.str().find("Information: A restore into C:\\DATA\\ was interrupted before it replaced any file."),
            std::string::npos)
      << out.str();
  EXPECT_FALSE(AnyTemporaryFile("C:\\DATA\\"));
  // This record announces the replacing phase but names no files, so it cannot tell which
  // replacements were done, and the restore has to stop without touching the data.
  MakeHostFile("c/data/~RESTORE.REC", "KIRVA RESTORE RECORD 1\r\nPHASE REPLACING\r\n");
  const auto before = Snapshot("C:\\DATA\\");
  EXPECT_EQ(Run({"restore", "D:\\", "C:\\DATA"}), kExitFailure);
  EXPECT_EQ(out.str().find("Error: The record of an interrupted restore, C:\\DATA\\~RESTORE.REC, is damaged"), 0u)
      << out.str();
  // The first and last positions of "Error:" coincide only when it occurs once, so a second,
  // general failure message after the specific one would be caught.
  EXPECT_EQ(out.str().find("Error:"), out.str().rfind("Error:")) << out.str();
  EXPECT_EQ(Snapshot("C:\\DATA\\"), before);
}

TEST_F(KirvabakTest, TheDosShellMarkerAsksBeforeRestoring) {
  MakeDataSet();
  ASSERT_EQ(Run({"backup", "C:\\DATA", "D:\\"}), kExitSuccess);
  MakeHostFile("c/KIRVADOS.$$$", "");
  ASSERT_EQ(dos::ChangeDirectory("C:\\"), dos::kOk);
  for (const std::string answer : {"n", ""}) {  // Enter takes the focused button, No
    SCOPED_TRACE(answer);
    EXPECT_EQ(Run({"restore", "D:\\", "C:\\DATA"}, {answer}), kExitFailure);
    EXPECT_NE(out.str().find("You should NOT run the restore from a Kirvandelstrome DOS Shell!"), std::string::npos);
    EXPECT_NE(out.str().find("[y] Yes, [Enter/n] No"), std::string::npos);
    // Declining here ends the run before the restore starts, so neither the successful nor the
    // unsuccessful closing line appears, although the exit code is still a failure.
    EXPECT_EQ(out.str().find("Restore was"), std::string::npos);
  }
  EXPECT_EQ(Run({"restore", "D:\\", "C:\\DATA"}, {"y"}), kExitSuccess);
}

// An empty line (Enter) answers with the button the box focuses: No for the questions that open
// on No, Yes for the others; typed letters answer the same whatever the focus.
TEST(TerminalConversationTest, EnterTakesTheFocusedButton) {
  // `enter_answer` is the button that has the focus, and `answer` is what Ask must return for the
  // typed line. The two differ in the rows with a letter, which shows that a typed letter
  // overrides the focus.
  struct Case {
    std::string line;
    int enter_answer;
    int answer;
  };
  for (const Case& c : {Case{"", kAnswerYes, kAnswerYes}, Case{"", kAnswerNo, kAnswerNo}, Case{"y", kAnswerNo, kAnswerYes},
                        Case{"n", kAnswerYes, kAnswerNo}, Case{"c", kAnswerNo, kAnswerCancel}}) {
    SCOPED_TRACE("[" + c.line + "] " + std::to_string(c.enter_answer));
    std::ostringstream out;
    TerminalConversation terminal([&c] { return std::optional<std::string>(c.line); }, out, out, false);
    EXPECT_EQ(terminal.Ask("Question?", c.enter_answer), c.answer);
  }
  // The erase question of the backup is one of those that open on No.
  EXPECT_TRUE(BackupQuestion(kQuestionEraseDisk).focus_on_no);
}

// On a live terminal the progress is one line rewritten in place and cleared before the next
// output; on a pipe it is not written at all.
TEST(TerminalConversationTest, ProgressLineOnlyOnALiveTerminal) {
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live);
    std::ostringstream out;
    TerminalConversation terminal([] { return std::optional<std::string>(); }, out, out, false, live);
    terminal.Status("Compressing KIRVA_1.DAT   10%  100 of 1000 bytes");
    terminal.Status("Compressing KIRVA_1.DAT   10%  100 of 1000 bytes");  // unchanged: not written again
    terminal.Status("Compressing KIRVA_1.DAT   50%  500 of 1000 bytes");
    terminal.Note("KIRVA_1.DAT");
    terminal.Line("next");
    // Each update returns to the start of the line and ends with ESC [K, which erases the rest, so
    // a shorter text leaves no tail of a longer one. Note clears the line before its own text;
    // Line then finds no progress showing and writes no clearing sequence.
    EXPECT_EQ(out.str(), live ? "\rCompressing KIRVA_1.DAT   10%  100 of 1000 bytes\x1b[K"
                                "\rCompressing KIRVA_1.DAT   50%  500 of 1000 bytes\x1b[K"
                                "\r\x1b[KKIRVA_1.DAT\nnext\n"
                              : "KIRVA_1.DAT\nnext\n");
  }
}

TEST_F(KirvabakTest, ABackupOnALiveTerminalShowsItsProgressInPlace) {
  MakeDataSet();
  ASSERT_EQ(dos::MakeDirectory("D:\\SET"), dos::kOk);
  out.str("");
  ASSERT_EQ(RunKirvabak({"backup", "C:\\DATA", "D:\\SET"}, [] { return std::optional<std::string>(); }, out, out, true),
            kExitSuccess);
  // The file, the percent of the set read and the bytes; the line goes before the file's own.
  EXPECT_NE(out.str().find("\rCompressing KIRVA_3.DAT   10%  29245 of 266771 bytes\x1b[K"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find(" of 266771 bytes\x1b[K\r\x1b[KKIRVA_3.DAT\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\nInformation: Backup was successful.\n"), std::string::npos) << out.str();
}

// The program itself: arguments, exit codes and host paths through the drive table.
TEST(KirvabakProgram, RunsOverHostDirectories) {
  // mkdtemp writes the generated name over the X characters, so this has to be a writable array
  // and not a pointer to a literal.
  char pattern[] = "/tmp/kbakXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  const std::string bin = std::string(KIRVA_BINARY_DIR) + "/bin/kirvabak";
  auto run = [&](const std::string& args) {
    // The command changes into the temporary directory first, so out.txt lands there and goes with
    // it at the end. Input from /dev/null means a question meets end of input instead of waiting
    // for a person. std::system returns a wait status, from which the exit code must be extracted;
    // a run ended by a signal gives -1.
    const int status = std::system(("cd " + root + " && " + bin + " " + args + " >out.txt 2>&1 </dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // Only two data-set files exist in the source, so a partial set must still back up and restore.
  // dst is made without a BIN directory, which the restore has to create for KIRVACLR.DAT.
  ASSERT_EQ(std::system(("mkdir -p " + root + "/src/BIN " + root + "/set " + root + "/dst && seq 1 20000 >" + root +
                         "/src/KIRVA_3.IDX && echo x >" + root + "/src/BIN/KIRVACLR.DAT")
                            .c_str()),
            0);
  EXPECT_EQ(run("--help"), 0);
  EXPECT_EQ(run("backup"), 2);
  EXPECT_EQ(run("backup " + root + "/src " + root + "/set"), 0);
  EXPECT_EQ(run("verify " + root + "/set"), 0);
  EXPECT_EQ(run("restore " + root + "/set " + root + "/dst"), 0);
  EXPECT_EQ(std::system(("cmp " + root + "/src/KIRVA_3.IDX " + root + "/dst/KIRVA_3.IDX && cmp " + root +
                         "/src/BIN/KIRVACLR.DAT " + root + "/dst/BIN/KIRVACLR.DAT")
                            .c_str()),
            0);
  EXPECT_EQ(run("backup " + root + "/src " + root + "/set"), 1);  // the overwrite question, no answer
  std::system(("rm -rf " + root).c_str());
}

}  // namespace
}  // namespace kirva::backup
