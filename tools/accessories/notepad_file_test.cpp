/*
 * Checks the notepad's file functions, from the buffer arithmetic and line-end conversion up to
 * loading, saving and printing. The first three tests need no files of their own and run from
 * tables; the rest use a fixture that lays out files on the host, reaches them by DOS paths
 * (c/p3.txt as C:\P3.TXT) and then reads the host side back. Looking from the host shows what a
 * DOS path hides: the spelling of a name, its permissions and stray files.
 */
#include "tools/accessories/notepad_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"

namespace accessories {
namespace {

// The capped row marked exact works out as (151518 - 20480) / 2 = 65519. With 20482 bytes the text
// gets (20482 - 20480) / 2 = 1 byte, and a third of that rounds down to no clipboard.
TEST(NotepadBufferSizes, FollowTheFreeMemoryFigure) {
  struct Case {
    std::uint32_t free_memory, text, clipboard;
  } cases[] = {
      {100000, 39760, 13253},
      {655360, 65519, 21839},   // capped
      {20479, 0, 0},            // below what is held back
      {20480, 0, 0},            // nothing left to take
      {20482, 1, 0},
      {151518, 65519, 21839},   // the cap reached exactly
  };
  for (const Case& c : cases) {
    NotepadBufferSizes sizes = NotepadBufferSizesFor(c.free_memory);
    EXPECT_EQ(sizes.text, c.text) << c.free_memory;
    EXPECT_EQ(sizes.clipboard, c.clipboard) << c.free_memory;
  }
}

// Each row is checked in both directions: the bytes must give the text and the tag, and text and
// tag together must give the same bytes again.
TEST(NotepadLineEnds, LfOnlyFilesBecomeCrLfAndGoBackUnchanged) {
  struct Case {
    std::string bytes, text;
    LineEnds line_ends;
  } cases[] = {
      {"one\ntwo\n", "one\r\ntwo\r\n", LineEnds::kLfOnly},
      {"\n\nx", "\r\n\r\nx", LineEnds::kLfOnly},
      {"one\r\ntwo\r\n", "one\r\ntwo\r\n", LineEnds::kCrLf},
      {"no break", "no break", LineEnds::kCrLf},
      {"", "", LineEnds::kCrLf},
      // A file that already has a CR LF stays byte for byte, bare line feeds and all.
      {"a\r\nb\nc", "a\r\nb\nc", LineEnds::kCrLf},
      {"cr\ronly\r", "cr\ronly\r", LineEnds::kCrLf},
  };
  for (const Case& c : cases) {
    EditorText text = TextFromFileBytes(c.bytes);
    EXPECT_EQ(text.text, c.text) << c.bytes;
    EXPECT_EQ(text.line_ends, c.line_ends) << c.bytes;
    EXPECT_EQ(FileBytesFromText(text.text, text.line_ends), c.bytes);
  }
  // Lines typed into an LF-only file are written with LF alone too; a lone CR stays.
  EXPECT_EQ(FileBytesFromText("a\r\nnew\r\nb\rc\r", LineEnds::kLfOnly), "a\nnew\nb\rc\r");
}

// No host files are made here, so the names keep the upper case of the DOS path. The MY.DIR row
// has its one dot in the directory, and the A: row has a drive without a backslash.
TEST(NotepadBackupName, ReplacesTheExtension) {
  EXPECT_EQ(BackupFileName("C:\\DOCS\\REPORT.TXT"), "C:\\DOCS\\REPORT.BAK");
  EXPECT_EQ(BackupFileName("C:\\DOCS\\README"), "C:\\DOCS\\README.BAK");
  EXPECT_EQ(BackupFileName("C:\\MY.DIR\\NOTES"), "C:\\MY.DIR\\NOTES.BAK");
  EXPECT_EQ(BackupFileName("A:X.Y"), "A:X.BAK");
}

class NotepadFileTest : public dos::testing::DosTest {
 protected:
  // Taking the write permission away on the host is what makes the file show the DOS read-only
  // attribute, as AReadOnlyFileLoadsAndIsNeitherMovedNorWritten checks.
  void MakeReadOnly(const std::string& relative) { chmod(Host(relative).c_str(), 0444); }
};

// The .BAK file is spelled in the case of the file it copies, as its host name has it.
TEST_F(NotepadFileTest, TheBakNameTakesTheCaseOfTheHostFile) {
  struct Case { const char* host; const char* dos; const char* backup; const char* host_backup; };
  const Case cases[] = {
      {"p3.txt", "C:\\P3.TXT", "C:\\p3.bak", "p3.bak"},
      {"Report.txt", "C:\\REPORT.TXT", "C:\\Report.bak", "Report.bak"},
      {"LOUD.TXT", "C:\\LOUD.TXT", "C:\\LOUD.BAK", "LOUD.BAK"},
      {"notes", "C:\\NOTES", "C:\\notes.bak", "notes.bak"},
      {"README", "C:\\README", "C:\\README.BAK", "README.BAK"},
      {"meeting-notes.txt", "C:\\MEETIN~1.TXT", "C:\\meetin~1.bak", "meetin~1.bak"},  // seen under its alias
      {"d/sub/x.txt", "C:\\D\\SUB\\X.TXT", "C:\\D\\SUB\\x.bak", "d/sub/x.bak"},
  };
  // The cases share one drive, so their base names must differ; otherwise the .BAK of one case
  // would replace that of another.
  for (const Case& c : cases) MakeHostFile(std::string("c/") + c.host, "old");
  for (const Case& c : cases) {
    // Asked before the save, while the host file that lends its spelling is still the old one.
    EXPECT_EQ(BackupFileName(c.dos), c.backup) << c.host;
    EXPECT_EQ(SaveTextFile(c.dos, "new", LineEnds::kCrLf, true), SaveStatus::kSaved) << c.host;
    EXPECT_EQ(ReadHostFile(std::string("c/") + c.host_backup), "old") << c.host;
    EXPECT_EQ(ReadHostFile(std::string("c/") + c.host), "new") << c.host;
  }
  // A file that is not there yet (a first save) gets the upper-case DOS name.
  EXPECT_EQ(BackupFileName("C:\\NEW.TXT"), "C:\\NEW.BAK");
}

TEST_F(NotepadFileTest, LoadsCrLfAndLfOnlyFilesAndSavesThemByteForByte) {
  // The blanks before the line end and the closing 0x1A must survive as plain data; the 0x1A is
  // not taken for an end-of-file mark.
  const std::string crlf = "first\r\n\tsecond \r\n\x1A";
  const std::string lf = "#!/bin/sh\necho hi\n\n";
  MakeHostFile("c/crlf.txt", crlf);
  MakeHostFile("c/lf.txt", lf);
  for (const auto& [name, bytes] : {std::pair{"crlf.txt", crlf}, std::pair{"lf.txt", lf}}) {
    LoadedFile loaded = LoadTextFile(std::string("C:\\") + name, 1000);
    ASSERT_EQ(loaded.status, LoadStatus::kLoaded) << name;
    EXPECT_FALSE(loaded.read_only);
    // The loaded line_ends goes straight back in. The LF file has 19 bytes and three line feeds,
    // so it is 22 bytes long in between and must shrink to 19 again.
    EXPECT_EQ(SaveTextFile(std::string("C:\\") + name, loaded.content.text, loaded.content.line_ends, false),
              SaveStatus::kSaved);
    EXPECT_EQ(ReadHostFile(std::string("c/") + name), bytes) << name;
  }
  EXPECT_EQ(LoadTextFile("C:\\LF.TXT", 1000).content.text, "#!/bin/sh\r\necho hi\r\n\r\n");
}

TEST_F(NotepadFileTest, AHostFileKeepsItsNameAndPermissionsWhenSaved) {
  MakeHostFile("c/run.sh", "#!/bin/sh\n");
  chmod(Host("c/run.sh").c_str(), 0750);
  EXPECT_EQ(SaveTextFile("C:\\RUN.SH", "#!/bin/sh\r\nexit 0\r\n", LineEnds::kLfOnly, true), SaveStatus::kSaved);
  EXPECT_EQ(ReadHostFile("c/run.sh"), "#!/bin/sh\nexit 0\n");
  // The save was asked for under RUN.SH; a second file in that spelling would mean that the host
  // name had not been reused.
  EXPECT_FALSE(HostExists("c/RUN.SH"));
  struct stat st {};
  ASSERT_EQ(stat(Host("c/run.sh").c_str(), &st), 0);
  // The mask leaves the permission bits, since st_mode holds the file type as well.
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  EXPECT_EQ(ReadHostFile("c/run.bak"), "#!/bin/sh\n");
}

TEST_F(NotepadFileTest, RefusesAFileLargerThanTheBuffer) {
  MakeHostFile("c/big.txt", std::string(100, 'x'));
  MakeHostFile("c/lines.txt", std::string(60, '\n'));  // 120 bytes once each LF is CR LF
  // The limit is inclusive: 100 bytes fit a capacity of 100 and are refused at 99.
  EXPECT_EQ(LoadTextFile("C:\\BIG.TXT", 100).status, LoadStatus::kLoaded);
  LoadedFile big = LoadTextFile("C:\\BIG.TXT", 99);
  EXPECT_EQ(big.status, LoadStatus::kTooLarge);
  EXPECT_TRUE(big.content.text.empty());
  EXPECT_EQ(LoadTextFile("C:\\LINES.TXT", 119).status, LoadStatus::kTooLarge);
  EXPECT_EQ(LoadTextFile("C:\\LINES.TXT", 120).status, LoadStatus::kLoaded);
  EXPECT_EQ(ReadHostFile("c/big.txt"), std::string(100, 'x'));
}

TEST_F(NotepadFileTest, MissingAndEmptyNamesGiveAnEmptyText) {
  EXPECT_EQ(LoadTextFile("", 100).status, LoadStatus::kNoName);
  LoadedFile missing = LoadTextFile("C:\\NONE.TXT", 100);
  EXPECT_EQ(missing.status, LoadStatus::kNotOpened);
  EXPECT_TRUE(missing.content.text.empty());
}

TEST_F(NotepadFileTest, AReadOnlyFileLoadsAndIsNeitherMovedNorWritten) {
  MakeHostFile("c/ro.txt", "keep\r\n");
  MakeReadOnly("c/ro.txt");
  LoadedFile loaded = LoadTextFile("C:\\RO.TXT", 100);
  EXPECT_EQ(loaded.status, LoadStatus::kLoaded);
  EXPECT_TRUE(loaded.read_only);
  // Loading must leave the attribute on the file.
  EXPECT_EQ(dos::GetFileAttributes("C:\\RO.TXT").value & dos::kAttrReadOnly, dos::kAttrReadOnly);
  EXPECT_EQ(SaveTextFile("C:\\RO.TXT", "changed", LineEnds::kCrLf, true), SaveStatus::kCreateError);
  EXPECT_EQ(ReadHostFile("c/ro.txt"), "keep\r\n");
  // Both spellings are looked for, because the backup of ro.txt would be named in lower case.
  EXPECT_FALSE(HostExists("c/ro.bak") || HostExists("c/RO.BAK"));
}

TEST_F(NotepadFileTest, TwoSavesLeaveTheFirstInTheBakFile) {
  EXPECT_EQ(SaveTextFile("C:\\REPORT.TXT", "one\r\n", LineEnds::kCrLf, true), SaveStatus::kSaved);
  // The first save has no older version to keep, so asking for a backup creates none.
  EXPECT_FALSE(HostExists("c/REPORT.BAK"));
  EXPECT_EQ(SaveTextFile("C:\\REPORT.TXT", "two\r\n", LineEnds::kCrLf, true), SaveStatus::kSaved);
  EXPECT_EQ(ReadHostFile("c/REPORT.BAK"), "one\r\n");
  EXPECT_EQ(SaveTextFile("C:\\REPORT.TXT", "three\r\n", LineEnds::kCrLf, true), SaveStatus::kSaved);
  EXPECT_EQ(ReadHostFile("c/REPORT.BAK"), "two\r\n");
  EXPECT_EQ(ReadHostFile("c/REPORT.TXT"), "three\r\n");
  // Without the option the old version is simply replaced.
  EXPECT_EQ(SaveTextFile("C:\\REPORT.TXT", "four", LineEnds::kCrLf, false), SaveStatus::kSaved);
  // "three" is gone for good here, while the .BAK still holds "two" from the save before.
  EXPECT_EQ(ReadHostFile("c/REPORT.BAK"), "two\r\n");
  // A file named .BAK is written in place, not deleted before its own save.
  EXPECT_EQ(SaveTextFile("C:\\REPORT.BAK", "bak", LineEnds::kCrLf, true), SaveStatus::kSaved);
  // For this path BackupFileName gives back the file's own name, so the save has to cope with
  // target and backup being the same.
  EXPECT_EQ(ReadHostFile("c/REPORT.BAK"), "bak");
}

TEST_F(NotepadFileTest, CreateAndWriteFailuresAreReported) {
  // The directory does not exist, so no new file can be started beside the target and Begin fails.
  EXPECT_EQ(SaveTextFile("C:\\NODIR\\X.TXT", "x", LineEnds::kCrLf, true), SaveStatus::kCreateError);
  // The new file can be made, but the 15 characters do not fit into three bytes, so this failure
  // comes from the write and gives the other status.
  dos::SetDriveFaults('C', dos::DriveFaults::FullAfter(3));
  EXPECT_EQ(SaveTextFile("C:\\FULL.TXT", "more than three", LineEnds::kCrLf, false), SaveStatus::kWriteError);
  // The fault is set on the drive and not on an object that goes out of scope, so it has to be
  // cleared by hand.
  dos::ClearDriveFaults('C');
}

TEST_F(NotepadFileTest, PrintsTheTextAndAFormFeed) {
  ::setenv("KIRVA_LPT1", Host("printer.out").c_str(), 1);
  EXPECT_TRUE(PrintText(""));
  // The form feed alone shows that an empty text still ejects a page.
  EXPECT_EQ(ReadHostFile("printer.out"), "\f");
  EXPECT_TRUE(PrintText("a\r\nb"));
  // Output is added to what is already there, hence the form feed of the first print in front.
  EXPECT_EQ(ReadHostFile("printer.out"), "\fa\r\nb\f");
  ::unsetenv("KIRVA_LPT1");
  // With the variable gone LPT1 cannot be opened, and PrintText returns false.
  EXPECT_FALSE(PrintText("no printer"));
}

}  // namespace
}  // namespace accessories
