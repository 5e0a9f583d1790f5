/*
 * Drives the blackout screen and its password dialog through scripted input on a simulated screen.
 * Each test starts the application, queues keys, commands and checks, then calls Run, which plays
 * them in order. Checks inside Then therefore see the state left by the steps queued before them,
 * while checks after Run see the final state. Run gives true when the program ended by itself and
 * false when the script ran out first.
 */
#include "tools/shell/blackout_screen.h"

#include <gtest/gtest.h>

#include "tools/shell/banner.h"
#include "tools/shell/commands.h"
#include "tools/shell/shell_test_harness.h"

namespace kirva::shell {
namespace {

using testing::ShellHarness;

// Row 24 is the status line of a 25-row screen, so this helper does not fit the 50-row test. The
// pointer alone would not show that the status line has changed too.
bool BlackoutShows(ShellHarness& h) { return h.app->blackout_ != nullptr && h.Row(24).find("F4 Resume") != std::string::npos; }
bool PasswordDialogShows(ShellHarness& h) { return h.ScreenHas("Password Validation"); }

TEST(Blackout, F4CoversTheDesktopAndResumesWithoutPassword) {
  ShellHarness h;
  h.Start({});
  h.ThenKey(key::kF4);
  h.Then([&] {
    EXPECT_TRUE(BlackoutShows(h));
    // Row 2 is the desktop's first row, and the banner's lines start lower, so this cell shows the
    // plain background fill.
    EXPECT_EQ(h.At(0, 2).ch, static_cast<std::uint8_t>(kLightShade));
    EXPECT_TRUE(h.ScreenHas("F4 Resume..."));  // the button
    EXPECT_NE(h.Row(0).find("Kirvandelstrome"), std::string::npos);  // the title line stays
  });
  h.ThenKey(key::kF4);
  h.Then([&] { EXPECT_EQ(h.app->blackout_, nullptr); });
  h.Run();
}

// The blackout runs nested inside the open dialog: its text is covered meanwhile and comes back on
// resuming, without the command being given again.
TEST(Blackout, F4InsideTheRunDosDialogKeepsTheDialog) {
  ShellHarness h;
  h.Start({});
  h.ThenCommand(cmd::kRunDosCommand);
  h.ThenKey(key::kF4);
  h.Then([&] {
    EXPECT_TRUE(BlackoutShows(h));
    EXPECT_FALSE(h.ScreenHas("Run DOS Program"));
  });
  h.ThenKey(key::kF4);
  h.Then([&] { EXPECT_TRUE(h.ScreenHas("Run DOS Program")); });
  h.Run();
}

TEST(Blackout, SwallowsTheDialogKeysAndTheQuitKeys) {
  for (bool single_tool : {false, true}) {
    ShellHarness h;
    h.Start({single_tool ? "d=h" : "", "w=r"});
    h.ThenKey(key::kF4);
    // Enter, Esc, Space and the F keys are on the dialog's own swallow list. Alt-Q, Ctrl-Q and
    // Alt-F4 are not, so the test also covers what happens to keys that the dialog passes on.
    for (textui::KeyCode k : {key::kEnter, key::kEsc, key::kSpace, textui::KeyCode{0x2166}, textui::KeyCode{0x2146},
                              key::kAltF, key::kAltQ, key::kCtrlQ, key::kAltF4}) {
      h.ThenKey(k);
    }
    h.Then([&] { EXPECT_TRUE(BlackoutShows(h)); });
    // A right click acts as Esc in the password dialog, but here it must leave the blackout screen
    // up.
    h.Then([&] { h.backend.PushClick({20, 8}, textui::mbRightButton); });
    h.Then([&] { EXPECT_TRUE(BlackoutShows(h)); });
    EXPECT_FALSE(h.Run());  // only the script's end stopped the program
    EXPECT_EQ(h.app->ExitCode(), 0);
  }
}

TEST(Blackout, ResumeButtonClickStartsTheCheck) {
  ShellHarness h;
  h.Start({"p=Secret"});
  h.ThenKey(key::kF4);
  // The button is 14 columns wide at the right edge, so on 80 columns it covers columns 66 to 79
  // and column 75 is inside it.
  h.Then([&] { h.backend.PushClick({75, 23}); });  // the button's face on the desktop's bottom row
  h.Then([&] { EXPECT_TRUE(PasswordDialogShows(h)); });
  h.Run();
}

TEST(Blackout, PasswordDialogViewsInTheirPlaces) {
  ShellHarness h;
  h.Start({"p=Secret"});
  h.ThenKey(key::kF4);
  h.ThenKey(key::kF4);
  h.Then([&] {
    // 35 x 7, centred on the 80 x 25 screen: columns 22..56, rows 9..15.
    const int x = 22, y = 9;
    // The double-line corners at both ends fix the size as well as the place: 34 and 6 are the
    // width and height less one.
    EXPECT_EQ(h.At(x, y).ch, 0xC9);
    EXPECT_EQ(h.At(x + 34, y + 6).ch, 0xBC);
    EXPECT_NE(h.Row(y).find("Password Validation"), std::string::npos);
    EXPECT_EQ(h.Row(y).find("[\xFE]"), std::string::npos);  // no close icon
    EXPECT_EQ(h.Row(y + 1).substr(x + 3, 30), "Enter current access password.");
    EXPECT_EQ(h.Row(y + 2).substr(x + 7, 10), " Password:");  // a label draws after one blank
    // The framed box over columns 1..33 of rows 4 and 5, the two texts lying over its inside.
    const std::pair<int, int> corners[] = {{1, 4}, {33, 4}, {1, 5}, {33, 5}};
    const std::uint8_t corner_chars[] = {0xDA, 0xBF, 0xC0, 0xD9};
    // Single-line corners in the order top left, top right, bottom left, bottom right, as in the
    // list of positions.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.At(x + corners[i].first, y + corners[i].second).ch, corner_chars[i]) << i;
    // The texts take 28 columns from column 5, that is 5 to 32, so the line left of them and the
    // corners at 1 and 33 stay visible.
    EXPECT_EQ(h.At(x + 2, y + 4).ch, 0xC4);
    EXPECT_EQ(h.At(x + 4, y + 5).ch, 0xC4);
    EXPECT_EQ(h.Row(y + 3).substr(x + 1, 33), std::string(33, ' '));
    EXPECT_EQ(h.Row(y + 4).substr(x + 5, 28), "You have 3 DENIAL(s) left   ");
    EXPECT_EQ(h.Row(y + 5).substr(x + 5, 28), "before program terminates.  ");
  });
  h.ThenText("abc");
  // Typed characters show as asterisks. They start at index 1 because the input line keeps its
  // first column blank.
  h.Then([&] { EXPECT_EQ(h.Row(11).substr(22 + 18, 12).find("***"), 1u); });  // the input line, columns 18..29
  h.Run();
}

// Both sides are cut to ten characters, "abcdefghij" and "ABCDEFGHIJ", and match because case is
// ignored. Keeping more on either side would make the entry wrong and leave the blackout up.
TEST(Blackout, PasswordInputTakesTenCharacters) {
  ShellHarness h;
  h.Start({"p=abcdefghijXYZ"});  // the switch keeps "abcdefghij"
  h.ThenKey(key::kF4);
  h.ThenKey(key::kF4);
  h.ThenText("ABCDEFGHIJKL");  // the last two do not go in
  h.ThenKey(key::kEnter);
  h.Then([&] { EXPECT_EQ(h.app->blackout_, nullptr); });
  h.Run();
}

// The switch letter is given in upper case here and in lower case in the other tests; both set the
// password.
TEST(Blackout, PasswordInAnotherCaseIsAccepted) {
  ShellHarness h;
  h.Start({"P=Secret"});
  h.ThenKey(key::kF4);
  h.ThenKey(key::kF4);
  h.Then([&] {
    EXPECT_TRUE(PasswordDialogShows(h));
    EXPECT_TRUE(h.ScreenHas("You have 3 DENIAL(s) left"));
    EXPECT_NE(h.Row(24).find("ENTER to accept"), std::string::npos);
  });
  h.ThenText("sECRET");
  h.Then([&] { EXPECT_TRUE(h.ScreenHas("******")); });
  h.ThenKey(key::kEnter);
  h.Then([&] {
    EXPECT_FALSE(PasswordDialogShows(h));
    EXPECT_EQ(h.app->blackout_, nullptr);
  });
  h.Run();
  EXPECT_GE(h.backend.NowMs(), 750u);  // the verdict stood for 750 ms
  EXPECT_TRUE(h.terminate_codes.empty());
}

TEST(Blackout, ThreeWrongPasswordsEndWithExitCode250) {
  ShellHarness h;
  h.Start({"p=Secret"});
  std::vector<std::string> counts;
  h.ThenKey(key::kF4);
  h.ThenKey(key::kF4);
  for (int i = 0; i < 3; ++i) {
    // The closure runs only inside Run, after this loop has finished, so it must not use i. It
    // records the count shown before each attempt, which gives 3, 2, 1.
    h.Then([&] {
      for (int n = 3; n >= 1; --n) {
        if (h.ScreenHas("You have " + std::to_string(n) + " DENIAL(s) left")) counts.push_back(std::to_string(n));
      }
    });
    h.ThenText("wrong");
    h.ThenKey(key::kEnter);
  }
  // True, since the third refusal ends the program before the script runs out.
  EXPECT_TRUE(h.Run());
  EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_EQ(h.terminate_codes, std::vector<int>{kPasswordRefusedExitCode});
  EXPECT_EQ(h.app->ExitCode(), 250);
  // Each of the three verdicts stands for 750 ms, so at least 2250 ms of simulated time must pass.
  EXPECT_GE(h.backend.NowMs(), 3 * 750u);
}

TEST(Blackout, EscapeDiscardsTheCountAndF4DoesNothingInTheDialog) {
  ShellHarness h;
  h.Start({"p=Secret"});
  h.ThenKey(key::kF4);
  h.ThenKey(key::kF4);
  h.ThenText("a");
  h.ThenKey(key::kEnter);
  h.ThenText("b");
  h.ThenKey(key::kEnter);
  // Two wrong entries take the count from 3 to 1, one short of ending the program.
  h.Then([&] { EXPECT_TRUE(h.ScreenHas("You have 1 DENIAL(s) left")); });
  h.ThenKey(key::kF4);  // nothing happens inside the password dialog
  h.Then([&] {
    EXPECT_TRUE(PasswordDialogShows(h));
    EXPECT_TRUE(h.ScreenHas("You have 1 DENIAL(s) left"));
  });
  h.ThenKey(key::kEsc);
  h.Then([&] {
    EXPECT_FALSE(PasswordDialogShows(h));
    EXPECT_TRUE(BlackoutShows(h));
  });
  h.ThenKey(key::kF4);
  // The count belongs to one showing of the dialog: after Esc a new one starts at 3 again.
  h.Then([&] { EXPECT_TRUE(h.ScreenHas("You have 3 DENIAL(s) left")); });
  h.Then([&] { h.backend.PushClick({40, 12}, textui::mbRightButton); });  // right button: Esc
  h.Then([&] {
    EXPECT_FALSE(PasswordDialogShows(h));
    EXPECT_TRUE(BlackoutShows(h));
  });
  EXPECT_FALSE(h.Run());
  EXPECT_TRUE(h.terminate_codes.empty());
}

// Goes through the whole path by commands instead of keys: cancel opens the check, and OK accepts
// "X" for the password "x".
TEST(Blackout, MenuCommandAndStatusItemsOfThePasswordDialog) {
  ShellHarness h;
  h.Start({"p=x"});
  h.ThenCommand(cmd::kBlackout);
  h.ThenCommand(cmd::kCancel);  // the status item "F4 Resume"
  h.ThenText("X");
  h.ThenCommand(cmd::kOk);      // the status item "ENTER to accept"
  h.Then([&] { EXPECT_EQ(h.app->blackout_, nullptr); });
  h.Run();
}

TEST(Blackout, DoubleHeightBannerOnFiftyRows) {
  ShellHarness h(80, 50);
  h.Start({});
  h.ThenKey(key::kF4);
  h.Then([&] {
    // The desktop starts on screen row 2; banner line 3 (the first letter row) sits at view
    // rows 9 and 10.
    const std::string first = h.Row(2 + 9);
    // With 50 rows the layout starts at view row 5 and doubles each line, so the two blank lines
    // take rows 5 to 8 and the letters start at row 9. Row 8 must therefore hold no dark shade,
    // and row 10 must repeat row 9.
    EXPECT_NE(first.find(static_cast<char>(kDarkShade)), std::string::npos);
    EXPECT_EQ(h.Row(2 + 10), first);
    EXPECT_EQ(h.Row(2 + 8).find(static_cast<char>(kDarkShade)), std::string::npos);
  });
  h.Run();
}

}  // namespace
}  // namespace kirva::shell
