/*
 * Checks the screens by what comes out of them: the bytes read back from a pipe for the plain and
 * terminal forms, the kept rows and writes for the recording form. PlainOutput runs a set of
 * writes on a PlainTextScreen and returns the bytes after the screen is gone, so text without a
 * line end is covered too. Tests that close the read end force write errors, and the factory test
 * needs a pseudo-terminal for its second half.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include "platform/screen/plain_text_screen.h"
#include "platform/screen/recording_screen.h"
#include "platform/screen/screen_factory.h"
#include "platform/screen/terminal_screen.h"

namespace kirva::screen {
namespace {

// A pipe whose read end collects everything written to the write end.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    CloseWriteEnd();
    if (fds_[0] >= 0) close(fds_[0]);
  }
  int write_end() const { return fds_[1]; }
  // Marks the end as -1, so ReadAll and the destructor can both call this without closing a
  // descriptor twice.
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  void CloseReadEnd() {
    close(fds_[0]);
    fds_[0] = -1;
  }
  std::string ReadAll() {
    // read reports the end of the data only once the write end is closed; with it open the loop
    // below would wait forever.
    CloseWriteEnd();
    std::string all;
    char chunk[4096];
    ssize_t got;
    while ((got = read(fds_[0], chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<size_t>(got));
    return all;
  }

 private:
  int fds_[2] = {-1, -1};
};

// What a screen shows after the writes, through a pipe.
std::string PlainOutput(const std::function<void(Screen&)>& writes) {
  Pipe pipe;
  {
    // The inner block ends the screen before ReadAll closes the pipe, because its destructor still
    // writes the rest of the current row.
    PlainTextScreen screen(pipe.write_end());
    writes(screen);
  }
  return pipe.ReadAll();
}

TEST(PlainTextScreen, APipeGetsTheLinesAsTheScreenShowsThemAtTheEnd) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> writes;
    std::string output;
  };
  const Case cases[] = {
      {"lines", [](Screen& s) { s.WriteLine("one"); s.WriteLine(""); s.WriteLine("two"); },
       "one\n\ntwo\n"},
      {"a result put back behind its title",
       [](Screen& s) {
         s.Write("Title");
         int column = s.Column(), row = s.Row();
         // The flush sends the 5 characters of the title. The result starts at column 6, just
         // behind the part already written, so it still shows.
         s.Flush();
         s.MoveTo(column, row);
         s.WriteLine(" SUCCESSFUL!");
       },
       "Title SUCCESSFUL!\n"},
      {"a result on the line below its title",
       [](Screen& s) {
         s.WriteLine("Converting old data file:  MEM_ADD");
         int column = s.Column(), row = s.Row();
         s.MoveTo(column, row);
         s.WriteLine("MEM_ADD was successfully converted!");
       },
       "Converting old data file:  MEM_ADD\nMEM_ADD was successfully converted!\n"},
      {"text over text not yet flushed replaces it",
       [](Screen& s) { s.Write("abcdef"); s.MoveTo(2, 1); s.Write("XY"); s.WriteLine(""); },
       "aXYdef\n"},
      {"a move to a later row ends the rows between",
       [](Screen& s) { s.Write("a"); s.MoveTo(3, 3); s.WriteLine("c"); }, "a\n\n  c\n"},
      {"a text without line end comes out at the end", [](Screen& s) { s.Write("tail"); },
       "tail"},
      {"code page 437 becomes UTF-8", [](Screen& s) { s.WriteLine("M\x81ller \xb3"); },
       "M\xc3\xbcller \xe2\x94\x82\n"},
      {"a clear starts at the top again",
       [](Screen& s) { s.Write("x"); s.Clear(); s.WriteLine("y"); EXPECT_EQ(s.Row(), 2); },
       "x\ny\n"},
  };
  for (const Case& c : cases) {
    // Adds the name of the case to a failure message, as the cases share one EXPECT_EQ.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlainOutput(c.writes), c.output);
  }
}

TEST(PlainTextScreen, CountsRowsAndColumnsAndShowsNoMarks) {
  Pipe pipe;
  PlainTextScreen screen(pipe.write_end());
  EXPECT_FALSE(screen.ShowsProgressMarks());
  screen.WriteLine("first");
  screen.Write("abc");
  EXPECT_EQ(screen.Column(), 4);
  EXPECT_EQ(screen.Row(), 2);
}

TEST(ScreenOutput, AFailedWriteCallsTheHandlerOnceAndDropsTheRest) {
  // Without this, writing to a pipe that nobody reads would end the test process by signal.
  std::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  pipe.CloseReadEnd();
  int calls = 0, code = 0;
  PlainTextScreen screen(pipe.write_end(), [&](int error) {
    ++calls;
    code = error;
  });
  // Each WriteLine sends its text and its line end separately, so four writes reach ScreenOutput
  // here and only the first calls the handler.
  screen.WriteLine("lost");
  screen.WriteLine("lost too");
  EXPECT_TRUE(screen.failed());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(code, kScreenWriteErrorCode);
}

TEST(ScreenOutput, WithoutAHandlerAFailedWriteStopsTheProgramWithTheIoError) {
  // The block runs in a child process, so the exit does not end the tests. Exit code 2 means the
  // pipe could not be made, 0 that the failed write did not stop the program.
  EXPECT_EXIT(
      {
        std::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (pipe(fds) != 0) std::_Exit(2);
        close(fds[0]);
        TerminalScreen screen(fds[1], {}, 80, 25);
        screen.WriteLine("nobody reads this");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kScreenWriteErrorCode), "");
}

TEST(TerminalScreen, MovesTheCursorWithEscapesAndKeepsItsPosition) {
  Pipe pipe;
  {
    TerminalScreen screen(pipe.write_end(), {}, 80, 25);
    EXPECT_TRUE(screen.ShowsProgressMarks());
    screen.Clear();
    screen.WriteLine("Title");
    EXPECT_EQ(screen.Column(), 1);
    EXPECT_EQ(screen.Row(), 2);
    screen.MoveTo(1, 2);
    screen.Write("\xb3");
    EXPECT_EQ(screen.Column(), 2);
    screen.Flush();
    screen.MoveTo(1, 2);
    screen.WriteLine("done");
    // The 81 characters start on row 3, fill its 80 columns and put one on row 4, which leaves the
    // cursor at column 2.
    screen.Write(std::string(81, 'x'));  // wraps behind column 80
    EXPECT_EQ(screen.Column(), 2);
    EXPECT_EQ(screen.Row(), 4);
  }
  // No line end stands among the 81 characters: the wrap is left to the terminal, and the screen
  // only counts along.
  EXPECT_EQ(pipe.ReadAll(), "\x1b[2J\x1b[HTitle\r\n\x1b[2;1H\xe2\x94\x82\x1b[2;1Hdone\r\n" +
                                std::string(81, 'x'));
}

TEST(TerminalScreen, AFullRowWrapsOnlyWithTheNextCharacterAsATerminalDoes) {
  Pipe pipe;
  TerminalScreen screen(pipe.write_end(), {}, 80, 25);
  screen.Write(std::string(80, 'a'));
  EXPECT_EQ(screen.Row(), 1);
  // The wrap behind column 80 is still waiting, so the line end moves down one row and not two.
  screen.WriteLine("");
  EXPECT_EQ(screen.Row(), 2);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(TerminalScreen, TheBottomRowScrollsAndTheCursorStaysOnIt) {
  Pipe pipe;
  TerminalScreen screen(pipe.write_end(), {}, 80, 3);
  // The first two line ends reach row 3; the other three leave the row there.
  for (int i = 0; i < 5; ++i) screen.WriteLine("line");
  EXPECT_EQ(screen.Row(), 3);
}

TEST(RecordingScreen, KeepsTheRowsAsTheyWouldLookAndEveryWrite) {
  RecordingScreen screen;
  screen.WriteLine("Banner");
  screen.Write("Step");
  screen.MoveTo(5, 2);
  screen.Write("\\");
  screen.MoveTo(5, 2);
  screen.WriteLine(" SUCCESSFUL!");
  screen.MoveTo(3, 5);
  // From column 3, 78 characters fit up to column 80 and the last two wrap to row 6.
  screen.Write(std::string(80, 'w'));
  EXPECT_EQ(screen.rows(), (std::vector<std::string>{"Banner", "Step SUCCESSFUL!", "", "",
                                                     "  " + std::string(78, 'w'), "ww"}));
  // The first two rows with their line ends are 6 + 1 + 16 + 1 = 24 characters.
  EXPECT_EQ(screen.text().substr(0, 24), "Banner\nStep SUCCESSFUL!\n");
  // MoveTo is not logged and WriteLine counts as one write, which makes five.
  ASSERT_EQ(screen.writes().size(), 5u);
  EXPECT_EQ(screen.writes()[2].text, "\\");
  EXPECT_EQ(screen.writes()[2].column, 5);
  EXPECT_EQ(screen.writes()[2].row, 2);
  screen.Clear();
  EXPECT_TRUE(screen.rows().empty());
  screen.FailWrites();
  screen.WriteLine("gone");
  EXPECT_TRUE(screen.failed());
  EXPECT_TRUE(screen.rows().empty());
}

TEST(ScreenFactory, PicksTheTerminalFormOnlyForATerminal) {
  Pipe pipe;
  EXPECT_FALSE(MakeScreenFor(pipe.write_end())->ShowsProgressMarks());
  int master = -1, slave = -1;
  // Where no pseudo-terminal can be opened the rest is skipped; the pipe half has already been
  // checked.
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pty";
  EXPECT_TRUE(MakeScreenFor(slave)->ShowsProgressMarks());
  close(slave);
  close(master);
}

}  // namespace
}  // namespace kirva::screen
