/*
 * Runs the shell through a scripted harness to check both ways of handing the terminal to the
 * command interpreter. The tests queue commands, text and keys after Start, and Run then plays
 * them; what the harness recorded is compared afterwards. Checks queued with Then look at the
 * screen in the middle of the script, while the dialog is open or just after it has closed.
 */
#include "tools/shell/dos_command.h"

#include <gtest/gtest.h>

#include "platform/dos/critical_error.h"
#include "platform/textui/history_store.h"
#include "tools/shell/commands.h"
#include "tools/shell/shell_test_harness.h"

namespace kirva::shell {
namespace {

using testing::ShellHarness;

TEST(DosCommand, RunsTheLineAsTypedThenWaitsForAKey) {
  struct Case {
    std::string typed;
    textui::KeyCode end_key;
    std::vector<std::string> run;
  };
  const Case cases[] = {
      {"dir", textui::kbEnter, {"dir"}},
      {" dir /w", textui::kbEnter, {" dir /w"}},  // the leading blank is kept
      {"   ", textui::kbEnter, {}},               // a blank line runs nothing
      {"dir", textui::kbEsc, {}},                 // cancelled
  };
  for (const Case& c : cases) {
    // A fresh harness for each case keeps recorded lines and counts from adding up across cases.
    ShellHarness h;
    h.Start({});
    h.ThenCommand(cmd::kRunDosCommand);
    h.Then([&] { EXPECT_TRUE(h.ScreenHas("Run DOS Program")); });
    h.ThenText(c.typed);
    h.ThenKey(c.end_key);
    h.Then([&] { EXPECT_FALSE(h.ScreenHas("Run DOS Program")); });
    h.Run();
    EXPECT_EQ(h.command_lines, c.run) << c.typed;
    // A blank line and Esc both return before Suspend, so there must be no terminal switch, no key
    // wait and no prompt.
    const bool ran = !c.run.empty();
    EXPECT_EQ(h.backend.SuspendCount(), ran ? 1 : 0) << c.typed;
    EXPECT_EQ(h.key_waits, ran ? 1 : 0);
    EXPECT_EQ(h.standard_output, ran ? "Press any key...\r\n" : "");  // the next output on a line of its own
  }
}

TEST(DosCommand, DialogViewsInTheirPlaces) {
  ShellHarness h;
  h.Start({});
  h.ThenCommand(cmd::kRunDosCommand);
  h.Then([&] {
    // 70 x 7, centred on the desktop (rows 2..23): columns 5..74, rows 9..15.
    const int x = 5, y = 9;
    // Centring gives x = (80 - 70) / 2 = 5 and y = 2 + (22 - 7) / 2 = 9, rounded down; 0xC9 and
    // 0xBC are the double-line corners at top left and bottom right.
    EXPECT_EQ(h.At(x, y).ch, 0xC9);
    EXPECT_EQ(h.At(x + 69, y + 6).ch, 0xBC);
    EXPECT_NE(h.Row(y).find(" Run DOS Program "), std::string::npos);
    EXPECT_EQ(h.Row(y + 2).substr(x + 1, 14), " Command Line ");
    // The input line (columns 15..65) has the focus: the cursor stands in it.
    const textui::Cell input = h.At(x + 15, y + 2);
    for (int c = 16; c < 66; ++c) EXPECT_EQ(h.At(x + c, y + 2).attr, input.attr) << c;
    // The label ends one column before the field, so a different colour here shows that the field
    // starts at 15.
    EXPECT_NE(h.At(x + 14, y + 2).attr, input.attr);
    EXPECT_EQ(h.app->Screen().cursor.y, y + 2);
    EXPECT_EQ(h.Row(y + 2).substr(x + 66, 3), "\xDE\x19\xDD");  // the history arrow, columns 66..68
    // The captions are centred in 13 columns: (13 - 2) / 2 = 5 and (13 - 6) / 2 = 3, rounded down.
    EXPECT_EQ(h.Row(y + 4).substr(x + 30, 13).find("OK"), 5u);
    EXPECT_EQ(h.Row(y + 4).substr(x + 44, 13).find("Cancel"), 3u);
  });
  h.Run();
}

TEST(DosCommand, LinesGoIntoHistoryList253) {
  // The history store is not part of the harness, so entries left by another test could otherwise
  // satisfy the checks.
  textui::HistoryClear();
  ShellHarness h;
  h.Start({});
  h.ThenCommand(cmd::kRunDosCommand);
  h.ThenText("ver");
  h.ThenKey(textui::kbEnter);
  h.Run();
  ASSERT_FALSE(textui::HistoryList(kDosCommandHistory).empty());
  EXPECT_EQ(textui::HistoryList(kDosCommandHistory).front(), "ver");
}

TEST(DosCommand, SingleToolEndsAfterTheKeyPress) {
  ShellHarness h;
  // These arguments open the command dialog as the single tool, so no command is queued to open
  // it.
  h.Start({"d=h", "w=r"});
  h.ThenText("echo hi");
  h.ThenKey(textui::kbEnter);
  EXPECT_TRUE(h.Run());
  EXPECT_EQ(h.command_lines, std::vector<std::string>{"echo hi"});
  EXPECT_EQ(h.key_waits, 1);
}

// While a child has the screen no critical-error prompt can be shown: it is off for the run
// and on again afterwards.
TEST(DosCommand, TheCriticalErrorPromptIsOffWhileTheChildRuns) {
  // Switched on first, so that the last check shows the earlier state restored after both runs.
  dos::SetCriticalErrorPromptEnabled(true);
  ShellHarness h;
  h.Start({});
  std::vector<bool> during;
  // Replacing the services after Start works because the run functions fetch them from the
  // application when they are called.
  h.app->Services().run_command_line = [&](const std::string&) { during.push_back(dos::CriticalErrorPromptEnabled()); };
  h.app->Services().run_shell = [&] { during.push_back(dos::CriticalErrorPromptEnabled()); };
  h.ThenCommand(cmd::kRunDosCommand);
  h.ThenText("dir");
  h.ThenKey(textui::kbEnter);
  h.ThenKey(key::kCtrlD);
  h.Run();
  EXPECT_EQ(during, (std::vector<bool>{false, false}));
  EXPECT_TRUE(dos::CriticalErrorPromptEnabled());
}

TEST(DosShell, HandsTheTerminalToTheInterpreter) {
  ShellHarness h;
  h.Start({});
  h.ThenKey(key::kCtrlD);
  h.Run();
  EXPECT_EQ(h.shells, 1);
  EXPECT_EQ(h.standard_output, "Type EXIT to return...\r\n");
  EXPECT_EQ(h.backend.SuspendCount(), 1);
  // The user has already chosen to leave the interpreter, so no further key is awaited.
  EXPECT_EQ(h.key_waits, 0);
}

}  // namespace
}  // namespace kirva::shell
