/*
 * Checks what a conversion run shows on the screen and what it writes to its error log. The
 * display tests drive steps against a recording screen, or a plain text screen on a pipe, and
 * compare marks, positions and final rows. The log tests cover how the file name is formed, how
 * lines are ended and cut, and how lines are tied to records through the display's Tick calls.
 * Those on real files use a DOS fixture that maps drive C: to host files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "convert/conversion/progress/error_log.h"
#include "convert/conversion/progress/progress_display.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/screen/plain_text_screen.h"
#include "platform/screen/recording_screen.h"

namespace kirva::conversion {
namespace {

const std::string kHorizontal(1, static_cast<char>(196));
const std::string kVertical(1, static_cast<char>(179));

// Takes every write of exactly one character for a mark. This holds only while the titles, lines
// and results of a test are longer than one character.
std::vector<std::string> Marks(const screen::RecordingScreen& screen) {
  std::vector<std::string> marks;
  for (const auto& write : screen.writes())
    if (write.text.size() == 1) marks.push_back(write.text);
  return marks;
}

TEST(ProgressDisplay, FiveRecordsShowTheMarksInTurnWhereTheStepBegan) {
  screen::RecordingScreen screen;
  ProgressDisplay display(screen);
  display.Line("Banner");
  display.BeginInlineStep("Modifying pledge records");
  for (int i = 0; i < 5; ++i) display.Tick();
  EXPECT_EQ(display.counter(), 5);
  // Tick raises the counter before it draws, so the first mark is the one for 1, the backslash.
  // The horizontal line first appears at counter 4, and counter 5 gives the backslash again.
  EXPECT_EQ(Marks(screen), (std::vector<std::string>{"\\", kVertical, "/", kHorizontal, "\\"}));
  for (const auto& write : screen.writes()) {
    if (write.text.size() != 1) continue;
    // The title has 24 characters, so the saved position is column 25, in row 2 below the banner.
    // Every mark must land there and not move along the line.
    EXPECT_EQ(write.column, 25);
    EXPECT_EQ(write.row, 2);
  }
  display.EndStepSuccessful();
  // The result starts with a space, and that space covers the last mark at column 25.
  EXPECT_EQ(screen.rows(),
            (std::vector<std::string>{"Banner", "Modifying pledge records SUCCESSFUL!"}));
}

TEST(ProgressDisplay, TheTwoPatternsWithAndWithoutRecords) {
  struct Case {
    const char* what;
    bool titled;
    int records;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"titled, no record", true, 0, {"Converting old data file:  MEM_ADD", "MEM_ADD done"}},
      {"titled, records", true, 3, {"Converting old data file:  MEM_ADD", "MEM_ADD done"}},
      {"inline, no record", false, 0, {"Converting old data file:  MEM_ADD done"}},
      {"inline, records", false, 3, {"Converting old data file:  MEM_ADD done"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The final rows must be the same with and without a terminal; only the number of marks may
    // differ.
    for (bool terminal : {true, false}) {
      screen::RecordingScreen screen(terminal);
      ProgressDisplay display(screen);
      if (c.titled) {
        display.BeginTitledStep("Converting old data file:  MEM_ADD");
      } else {
        display.BeginInlineStep("Converting old data file:  MEM_ADD");
      }
      for (int i = 0; i < c.records; ++i) display.Tick();
      // After a titled step the result starts at column 1 of the next line, so it brings no
      // leading space. Inline it follows the title directly and needs one.
      display.EndStep(c.titled ? "MEM_ADD done" : " done");
      EXPECT_EQ(screen.rows(), c.rows);
      // No record, or no terminal: no mark is ever drawn.
      EXPECT_EQ(Marks(screen).size(), terminal ? static_cast<std::size_t>(c.records) : 0u);
    }
  }
}

TEST(ProgressDisplay, ARunCapturedThroughAPipeReadsAsItsLastScreen) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    // The inner block destroys the screen before the pipe is closed and read, so output written as
    // late as its destructor would still be caught.
    screen::PlainTextScreen screen(fds[1]);
    ProgressDisplay display(screen);
    display.ClearScreen();
    display.Line("KIRVANDELSTROME 2.0f Conversion Utility");
    display.Line("");
    display.BeginTitledStep("Converting old data file:  GRP_FND");
    for (int i = 0; i < 7; ++i) display.Tick();
    display.EndStep("GRP_FND was successfully converted!");
    display.BeginInlineStep("Modifying deposit records");
    for (int i = 0; i < 2; ++i) display.Tick();
    display.EndStepSuccessful();
    // The cursor already stands at the start of a new line, so this untitled step with an empty
    // result adds just one line end, the second of the two that close the expected text.
    display.BeginStepHere();
    display.EndStep("");
  }
  // Without this close the read loop would never see the end of the pipe and would wait forever.
  close(fds[1]);
  std::string output;
  char chunk[1024];
  for (ssize_t got; (got = read(fds[0], chunk, sizeof chunk)) > 0;) output.append(chunk, static_cast<size_t>(got));
  close(fds[0]);
  EXPECT_EQ(output,
            "KIRVANDELSTROME 2.0f Conversion Utility\n\n"
            "Converting old data file:  GRP_FND\n"
            "GRP_FND was successfully converted!\n"
            "Modifying deposit records SUCCESSFUL!\n\n");
}

TEST(ErrorLogName, TheProgramsDirectoryCutTo80Characters) {
  const std::string deep = "C:\\" + std::string(60, 'D') + "\\" + std::string(8, 'E') + "\\";
  struct Case {
    const char* what;
    std::string program;
    int dos;
    std::string name;
  };
  // The directory `deep` has 73 characters, so adding the 10 of Errors.Log gives 83 and the cut
  // leaves "Errors." at the end. In the last case the cut to 80 comes first and leaves six Q's
  // after the 74-character P directory; the Q part is then no longer a directory, and the name
  // ends in "Errors" after a second cut.
  const Case cases[] = {
      {"program directory", "C:\\KIRVA\\KIRVACNV", 5, "C:\\KIRVA\\Errors.Log"},
      {"under DOS 2 the current directory", "C:\\KIRVA\\KIRVACNV", 2, "Errors.Log"},
      {"no path known", "", 5, "Errors.Log"},
      {"name cut to 80", deep + "KIRVACNV", 5, (deep + "Errors.Log").substr(0, 80)},
      {"path cut to 80 before its directory is taken",
       "C:\\" + std::string(70, 'P') + "\\" + std::string(20, 'Q') + "\\KIRVACNV", 5,
       ("C:\\" + std::string(70, 'P') + "\\Errors.Log").substr(0, 80)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = ErrorLogNameFor(c.program, c.dos);
    EXPECT_EQ(name, c.name);
    EXPECT_LE(name.size(), 80u);
  }
}

class ErrorLogTest : public dos::testing::DosTest {};

TEST_F(ErrorLogTest, LinesAreTheMessagesWithDosLineEndsAndAnOldLogIsEmptied) {
  MakeHostFile("c/Errors.Log", "an old run's messages\r\n");
  ErrorLog log;
  ASSERT_TRUE(log.Create("C:\\Errors.Log"));
  // The old messages are gone as soon as Create returns, before any new line is written.
  EXPECT_EQ(ReadHostFile("c/Errors.Log"), "");
  log.WriteLine("Member 12 could not be added.");
  log.WriteLine("");
  log.WriteLine(std::string(300, 'x'));
  EXPECT_TRUE(log.Close());
  // An empty line still gets its CR LF, and the line of 300 characters is cut to 255 before its
  // line end is added.
  EXPECT_EQ(ReadHostFile("c/Errors.Log"),
            "Member 12 could not be added.\r\n\r\n" + std::string(255, 'x') + "\r\n");
}

TEST_F(ErrorLogTest, ALogThatCouldNotBeCreatedDropsEveryLine) {
  ErrorLog log;
  EXPECT_FALSE(log.Create("C:\\NO\\SUCH\\Errors.Log"));
  EXPECT_FALSE(log.is_open());
  // Writing to a log that is not open must be harmless, as the caller does not check first.
  log.WriteLine("dropped");
  EXPECT_FALSE(log.Close());
}

// The lines written while one record is handled (between two marks of a step) name that record
// once; what a step writes before its first record or after its end names none.
TEST_F(ErrorLogTest, TheLinesAboutOneRecordNameItOnce) {
  screen::RecordingScreen screen;
  ProgressDisplay progress(screen);
  ErrorLog log;
  // Ties the log to the display, whose record_serial tells it which record a line is about.
  log.CountRecordsBy(progress);
  ASSERT_TRUE(log.Create("C:\\Errors.Log"));
  progress.BeginInlineStep("A step.");
  log.WriteLine("No RECORDS were found");  // before the first record
  progress.Tick();
  log.WriteLine("first record, line 1");
  log.WriteLine("first record, line 2");
  progress.Tick();  // a record without a line
  progress.Tick();
  log.WriteLine("third record");
  progress.EndStepSuccessful();
  log.WriteLine("the step's report");
  progress.BeginTitledStep("Another step.");
  progress.Tick();
  log.WriteLine("its first record");
  EXPECT_EQ(log.lines(), 6);
  // Lines were written under serials 1, 3 and 4; serial 1 counts once for its two lines, and
  // record 2 wrote none. The lines before the first Tick and after the step's end have serial 0.
  // The second step's record gets 4, not 1, because the serial runs on across steps.
  EXPECT_EQ(log.records_named(), 3);
  EXPECT_EQ(log.name(), "C:\\Errors.Log");
  EXPECT_TRUE(log.Close());
}

TEST_F(ErrorLogTest, AProgramOnNoDriveLogsInTheCurrentDirectory) {
  // The test program lies outside the drives of the fixture, so DOS knows no path for it.
  ASSERT_EQ(dos::ProgramPath(), "");
  EXPECT_EQ(ErrorLogName(), "Errors.Log");
}

TEST_F(ErrorLogTest, AProgramOnADriveLogsInItsOwnDirectory) {
  // With the host's root as drive C:, the running test program has a DOS path.
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, "/"}});
  std::string program = dos::ProgramPath();
  ASSERT_FALSE(program.empty());
  std::string directory = program.substr(0, program.find_last_of('\\') + 1);
  // The build directory may be long, so the expected name is cut to 80 characters as well.
  EXPECT_EQ(ErrorLogName(), (directory + "Errors.Log").substr(0, 80));
  EXPECT_EQ(ErrorLogName().rfind("C:\\", 0), 0u);
}

}  // namespace
}  // namespace kirva::conversion
