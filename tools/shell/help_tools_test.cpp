// Help commands routed by the frame to the help window, with the help file the build compiles.
#include "tools/shell/help_tools.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dos_test_fixture.h"
#include "tools/shell/commands.h"
#include "tools/shell/shell_test_harness.h"

namespace kirva::shell {
namespace {

using testing::ShellHarness;

// A temporary drive C: holding the help file the build compiled, as C:\KIRVA\KIRVAHLP.HLP.
class HelpTools : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    std::filesystem::create_directories(Host("c/KIRVA"));
    std::filesystem::copy_file(std::string(KIRVA_BINARY_DIR) + "/demo/KIRVAHLP.HLP", Host("c/KIRVA/KIRVAHLP.HLP"));
  }
  static std::string HelpFileSwitch() { return "F=C:\\KIRVA\\KIRVAHLP.HLP"; }
};

TEST_F(HelpTools, F1OnTheDesktopShowsTheTopicListInAWindow) {
  ShellHarness h;
  h.Start({HelpFileSwitch()});
  h.ThenKey(key::kF1);
  h.Then([&] {
    EXPECT_TRUE(h.ScreenHas(" Help "));
    EXPECT_TRUE(h.ScreenHas("Topic list"));
    EXPECT_TRUE(h.app->help_window_open_);
    h.backend.PushKey(key::kEsc);
  });
  h.Then([&] { EXPECT_FALSE(h.app->help_window_open_); });
  EXPECT_FALSE(h.Run());  // full mode goes on until quit
}

TEST_F(HelpTools, F1InsideTheHelpWindowShowsUsingHelp) {
  ShellHarness h;
  h.Start({HelpFileSwitch()});
  h.ThenKey(key::kF1);
  h.Then([&] { EXPECT_TRUE(h.ScreenHas("Topic list")); });
  h.ThenKey(key::kF1);  // the help window's own context, 336
  h.Then([&] { EXPECT_TRUE(h.ScreenHas("Shift+Tab   select the previous cross reference")); });
  h.Run();
}

TEST_F(HelpTools, UsingHelpCommandShowsTopic336) {
  ShellHarness h;
  h.Start({HelpFileSwitch()});
  h.ThenCommand(cmd::kUsingHelp);
  h.Then([&] { EXPECT_TRUE(h.ScreenHas("Shift+Tab   select the previous cross reference")); });
  h.Run();
}

TEST_F(HelpTools, SingleToolHelpStartsAtItsTopicAndF1ShowsUsingHelp) {
  ShellHarness h;
  h.Start({"D=H", "T=1701", HelpFileSwitch()});
  h.Then([&] { EXPECT_TRUE(h.ScreenHas("General help")); });
  h.ThenKey(key::kF1);
  h.Then([&] {
    EXPECT_TRUE(h.ScreenHas("Using help"));
    EXPECT_TRUE(h.app->help_window_open_);
  });
  h.ThenKey(key::kEsc);
  EXPECT_TRUE(h.Run());  // closing help ends the program
}

TEST_F(HelpTools, AMissingHelpFileIsNamedInAnErrorBox) {
  ShellHarness h;
  h.Start({"F=C:\\NOWHERE\\NOHELP.HLP"});
  h.ThenKey(key::kF1);
  h.Then([&] {
    EXPECT_TRUE(h.ScreenHas("Could not open the help file named"));
    EXPECT_TRUE(h.ScreenHas("C:\\NOWHERE\\NOHELP.HLP."));
    EXPECT_FALSE(h.app->help_window_open_);
  });
  h.Run();
}

}  // namespace
}  // namespace kirva::shell
