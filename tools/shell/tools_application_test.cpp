#include "tools/shell/tools_application.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos/critical_error.h"
#include "platform/dos/dos_files.h"

#include "platform/textui/desktop.h"
#include "platform/textui/dialog.h"
#include "platform/textui/program.h"
#include "tools/shell/commands.h"
#include "tools/shell/shell_test_harness.h"

namespace kirva::shell {
namespace {

using testing::ShellHarness;

// Runs a dialog with this help context modally on the desktop from a step; returns its end.
std::uint16_t RunDialog(ToolsApplication& app, std::uint16_t help_ctx) {
  textui::Dialog dialog(textui::Rect(10, 5, 50, 12), "Probe");
  dialog.help_ctx_ = help_ctx;
  return app.GetDesktop()->ExecView(dialog);
}

// From start-up on, a DOS critical error asks Retry or Cancel: the printer not ready (no
// KIRVA_LPT1) shows the prompt; Retry tries again, Cancel fails the call with its code. Once the
// program is gone, such an error fails at once.
TEST(ToolsApplication, CriticalErrorsAskRetryOrCancel) {
  ::unsetenv("KIRVA_LPT1");
  dos::SetCriticalErrorPromptEnabled(true);
  ShellHarness h;
  h.Start({});
  dos::DosError error = dos::kOk;
  std::vector<bool> prompts;
  h.Then([&] { error = dos::OpenFile("LPT1", dos::kOpenWrite).error; });
  h.Then([&] {
    prompts.push_back(h.ScreenHas("System Error") && h.ScreenHas("Printer not ready"));
    h.backend.PushKey(textui::kbEnter);  // Retry
  });
  h.Then([&] {
    prompts.push_back(h.ScreenHas("Printer not ready"));
    h.backend.PushKey(textui::kbEsc);  // Cancel
  });
  h.Run();
  EXPECT_EQ(prompts, (std::vector<bool>{true, true}));
  EXPECT_EQ(error, dos::kDriveNotReady);
  h.app.reset();
  EXPECT_EQ(dos::OpenFile("LPT1", dos::kOpenWrite).error, dos::kDriveNotReady);
}

TEST(ToolsApplication, FullModeLayout) {
  ShellHarness h;
  h.time = {0, 7, 3};
  h.Start({});
  const std::string title = "Kirvandelstrome Tools & Help";
  EXPECT_EQ(h.Row(0).find(title), static_cast<std::size_t>((80 - title.size()) / 2));
  EXPECT_EQ(h.Row(0).substr(69), "12:07:03 am");
  EXPECT_NE(h.Row(1).find("File"), std::string::npos);
  EXPECT_NE(h.Row(1).find("Tools"), std::string::npos);
  EXPECT_NE(h.Row(1).find("Help"), std::string::npos);
  EXPECT_EQ(h.At(0, 2).ch, 0xB0);  // the desktop pattern
  EXPECT_NE(h.Row(24).find("F1 Help"), std::string::npos);
  EXPECT_NE(h.Row(24).find("ESC Close"), std::string::npos);
}

TEST(ToolsApplication, SingleToolModeShowsTheSavedScreenAndOnlyTheClock) {
  std::vector<std::uint8_t> image(4000);
  for (int i = 0; i < 2000; ++i) {
    image[2 * i] = static_cast<std::uint8_t>('a' + (i / 80) % 26);  // row r shows letter r
    image[2 * i + 1] = 0x1E;
  }
  ShellHarness h;
  h.Start({"d=h", "w=c"}, std::nullopt, SavedScreen::FromImage(image));
  EXPECT_EQ(h.Row(0).substr(0, 69), std::string(69, 'a'));
  EXPECT_EQ(h.Row(0).substr(69), " 1:05:09 pm");
  EXPECT_EQ(h.Row(1), std::string(80, 'b'));  // no menu bar: the desktop shows saved row 1
  EXPECT_EQ(h.Row(23), std::string(80, 'x'));
  EXPECT_EQ(h.At(5, 12).attr, 0x1E);
  EXPECT_NE(h.Row(24).find("ESC Exit to main program"), std::string::npos);
}

TEST(ToolsApplication, ClockRedrawsOnlyWhenTheSecondChanges) {
  ShellHarness h;
  h.Start({});
  int presents = 0;
  h.Then([&] { presents = h.backend.PresentCount(); });
  h.Then([] {});
  h.Then([&] {
    EXPECT_EQ(h.backend.PresentCount(), presents);  // idle calls without a new second draw nothing
    h.time = {13, 5, 10};
  });
  h.Then([&] {
    EXPECT_EQ(h.backend.RowText(0).substr(69), " 1:05:10 pm");
    h.time = {13, 6, 10};  // a minute without idle calls: the same seconds, a new minute
  });
  h.Then([&] { EXPECT_EQ(h.backend.RowText(0).substr(69), " 1:06:10 pm"); });
  h.Run();
}

TEST(ToolsApplication, StatusLinePerContext) {
  struct Case {
    std::uint16_t context;
    bool single_tool;
    std::vector<std::string> shown;
  };
  const std::string arrows = "\x1B\x18\x19\x1A";
  const Case cases[] = {
      {hc::kDragging, false, {arrows + " Move", "Shift+" + arrows + " Resize", "\x11\xC4\xD9 Done", "Esc Cancel"}},
      {hc::kBlackout, false, {"F4 Resume"}},
      {hc::kPasswordDialog, false, {"ENTER to accept", "ESC to cancel"}},
      {hc::kUsingHelp, false, {"Alt+F1 Previous topic", "Alt+T Topic List", "Alt+P Print", "Esc Close Help", "F5 Zoom"}},
      {hc::kCalculator, false, {"F1 Help", "ESC Close"}},
      {hc::kCalculator, true, {"F1 Help", "ESC Exit to main program"}},
      {65535, false, {"F1 Help", "ESC Close"}},
  };
  for (const Case& c : cases) {
    ShellHarness h;
    h.Start({c.single_tool ? "D=H" : "", "W=R"});
    std::string row;
    h.Then([&] { RunDialog(*h.app, c.context); });
    h.Then([&] { row = h.backend.RowText(24); });
    h.Run();
    std::size_t at = 0;
    for (const std::string& text : c.shown) {
      at = row.find(text, at);
      EXPECT_NE(at, std::string::npos) << c.context << ": " << text << " in [" << row << "]";
    }
  }
}

TEST(ToolsApplication, QuitKeysEndOnlyTheFullDesktop) {
  struct Case {
    textui::KeyCode key;
    bool single_tool;
    bool quits;
  };
  const Case cases[] = {
      {key::kAltQ, false, true},  {key::kAltF4, false, true}, {key::kCtrlQ, false, true},
      {key::kAltQ, true, false},  {key::kCtrlQ, true, false},
  };
  for (const Case& c : cases) {
    ShellHarness h;
    h.Start({c.single_tool ? "D=H" : "", "W=R"});
    // In single-tool mode the Run DOS Program dialog is open and keeps the program running.
    h.ThenKey(c.key);
    EXPECT_EQ(h.Run(), c.quits) << std::hex << c.key;
    EXPECT_EQ(h.app->ExitCode(), 0);
  }
}

TEST(ToolsApplication, QuitKeysQuitFromAnOpenMenu) {
  // The File menu's box (where Exit shows "Alt+F4"), and the menu bar left active by Esc.
  for (const bool box_open : {true, false}) {
    for (const textui::KeyCode k : {key::kAltF4, key::kAltQ, key::kCtrlQ}) {
      ShellHarness h;
      h.Start({});
      h.ThenKey(0x2100);  // Alt+F
      if (!box_open) h.ThenKey(key::kEsc);
      h.Then([&] { EXPECT_TRUE(h.app->TopModal() != h.app.get()); });  // a menu runs
      h.ThenKey(k);
      EXPECT_TRUE(h.Run()) << box_open << " " << std::hex << k;
    }
  }
}

TEST(ToolsApplication, StatusCommandsWaitUntilTheMenuHasClosed) {
  ShellHarness h;
  h.Start({});
  h.Then([&] { h.app->GetDesktop()->Insert(std::make_unique<textui::Window>(textui::Rect(5, 5, 30, 12), "Tool")); });
  h.ThenKey(0x1400);  // Alt+T
  h.ThenKey(key::kF5);  // zoom, from the status line's hidden keys
  h.Then([&] {
    EXPECT_FALSE(h.ScreenHas("Math calculator"));
    auto* window = dynamic_cast<textui::Window*>(h.app->GetDesktop()->Current());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size(), h.app->GetDesktop()->Size());
  });
  h.Run();
}

TEST(ToolsApplication, RightMouseIsEscapeOnTheDesktopAndClosesASingleTool) {
  for (bool single_tool : {false, true}) {
    ShellHarness h;
    h.Start({single_tool ? "D=H" : "", "W=R"});
    std::uint16_t ended = 0;
    h.Then([&] { ended = RunDialog(*h.app, hc::kCalculator); });
    h.Then([&] { h.backend.PushClick({20, 8}, textui::mbRightButton); });
    h.Run();
    EXPECT_EQ(ended, single_tool ? cmd::kClose : cmd::kCancel);
  }
}

TEST(ToolsApplication, ApplicationPaletteEntriesInTheThreeModes) {
  ShellHarness h;
  h.Start({});
  textui::AppPalette& p = h.app->Palettes();
  const std::uint8_t colour[] = {0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E, 0x0F, 0x0F};
  const std::uint8_t plain[] = {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70, 0x07, 0x07};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(p.Get(textui::PaletteMode::kColor, 128 + i), colour[i]) << 128 + i;
    EXPECT_EQ(p.Get(textui::PaletteMode::kBlackWhite, 128 + i), plain[i]) << 128 + i;
    EXPECT_EQ(p.Get(textui::PaletteMode::kMonochrome, 128 + i), plain[i]) << 128 + i;
  }
  EXPECT_EQ(h.At(30, 0).attr, 0x0F);  // title line
  EXPECT_EQ(h.At(70, 0).attr, 0x0F);  // clock
}

TEST(ToolsApplication, ColourSchemeChangesThePaletteInUse) {
  for (textui::PaletteMode mode : {textui::PaletteMode::kColor, textui::PaletteMode::kMonochrome}) {
    ShellHarness h(80, 25, mode);
    ColourScheme scheme{};
    scheme[0] = 0x4E;  // title line
    scheme[2] = 0x2F;  // clock
    scheme[4] = 0x13;  // desktop
    h.Start({}, scheme);
    EXPECT_EQ(h.At(30, 0).attr, 0x4E);
    EXPECT_EQ(h.At(75, 0).attr, 0x2F);
    EXPECT_EQ(h.At(0, 5).attr, 0x13);
    EXPECT_EQ(h.app->Palettes().Get(mode, 136), 0x4E);
  }
}

TEST(ToolsApplication, SingleToolEndsAfterItsStartCommand) {
  // The start command runs first; once the tool has closed, the program quits by itself.
  for (const char* tool : {"w=m", "w=c", "w=n", "w=r", "w=h"}) {
    ShellHarness h;
    h.Start({"D=H", tool});
    // Esc closes a tool that is routed; one that is not yet routed ends the program at once.
    h.backend.PushKey(key::kEsc);
    EXPECT_TRUE(h.Run()) << tool;
  }
  ShellHarness full;
  full.Start({"w=c"});
  EXPECT_FALSE(full.Run());  // full mode ignores the start tool
}

TEST(ToolsApplication, GeneralHelpTopic) {
  ShellHarness single;
  single.Start({"D=H", "T=12"});
  EXPECT_EQ(single.app->GeneralHelpTopic(), 12);
  single.app->help_window_open_ = true;
  EXPECT_EQ(single.app->GeneralHelpTopic(), hc::kUsingHelp);

  // Any other single tool: the help context of what has the focus (the Run DOS Program dialog).
  ShellHarness dos;
  dos.Start({"D=H", "W=R", "T=12"});
  std::uint16_t topic = 0;
  dos.Then([&] { topic = dos.app->GeneralHelpTopic(); });
  dos.Run();
  EXPECT_EQ(topic, hc::kRunDosCommand);

  ShellHarness full;
  full.Start({"T=12"});
  full.Then([&] {
    full.Then([&] { topic = full.app->GeneralHelpTopic(); });
    RunDialog(*full.app, hc::kCalculator);
  });
  full.Run();
  EXPECT_EQ(topic, hc::kCalculator);
}

TEST(ToolsApplication, HelpTopicInAnOpenMenuIsTheHighlightedItems) {
  struct Case {
    textui::KeyCode menu;  // Alt and the menu's letter
    int downs;
    std::uint16_t topic;
  };
  const Case cases[] = {
      {0x2100, 0, hc::kBackupRestore}, {0x2100, 1, hc::kBackupRestore}, {0x2100, 2, hc::kExit},
      {0x1400, 0, hc::kCalculator},    {0x1400, 1, hc::kNotepad},       {0x1400, 2, hc::kCalendar},
      {0x1400, 3, hc::kRunDosCommand}, {0x1400, 4, hc::kDosShell},      {0x1400, 5, hc::kBlackout},
      {0x2300, 0, hc::kGeneralHelp},   {0x2300, 1, hc::kUsingHelpItem},
  };
  for (const Case& c : cases) {
    ShellHarness h;
    h.Start({});
    h.ThenKey(c.menu);
    for (int i = 0; i < c.downs; ++i) h.ThenKey(textui::kbDown);
    std::uint16_t topic = 0;
    h.Then([&] { topic = h.app->GeneralHelpTopic(); });
    h.Run();
    EXPECT_EQ(topic, c.topic) << std::hex << c.menu << " " << c.downs;
  }
}

TEST(ToolsApplication, MenuShortcutsOpenTheirTools) {
  struct Case {
    textui::KeyCode key;
    const char* shows;
  };
  const Case cases[] = {{key::kCtrlM, " Calculator "}, {key::kCtrlL, " Calendar "}};
  for (const Case& c : cases) {
    ShellHarness h;
    h.Start({});
    h.ThenKey(c.key);
    h.Then([&] { EXPECT_TRUE(h.ScreenHas(c.shows)) << c.shows; });
    h.Run();
  }
  ShellHarness single;  // no menu bar, no shortcuts
  single.Start({"D=H", "W=R"});
  single.ThenKey(key::kCtrlM);
  single.Then([&] { EXPECT_FALSE(single.ScreenHas(" Calculator ")); });
  single.Run();
}

TEST(ToolsApplication, ToolWindowsModalWithoutCloseIconInSingleToolMode) {
  ShellHarness full;
  full.Start({});
  textui::Window* shown = full.app->ShowToolWindow(std::make_unique<textui::Window>(textui::Rect(5, 5, 30, 15), "Tool"));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Owner(), static_cast<textui::Group*>(full.app->GetDesktop()));
  EXPECT_TRUE(shown->flags_ & textui::wfClose);

  ShellHarness single;
  single.Start({"D=H", "W=R"});
  bool had_close_icon = true;
  single.Then([&] {
    single.Then([&] {
      auto* top = dynamic_cast<textui::Window*>(single.app->TopModal());
      ASSERT_NE(top, nullptr);
      had_close_icon = top->flags_ & textui::wfClose;
      top->EndModal(cmd::kCancel);
    });
    EXPECT_EQ(single.app->ShowToolWindow(std::make_unique<textui::Window>(textui::Rect(5, 5, 30, 15), "Tool")),
              nullptr);
  });
  single.Run();
  EXPECT_FALSE(had_close_icon);
}

}  // namespace
}  // namespace kirva::shell

namespace kirva::shell {
namespace {

TEST(ToolsApplication, EscapeClosesAnOpenMenu) {
  ShellHarness h;
  h.Start({});
  h.ThenKey(0x1400);  // Alt+T opens the Tools menu
  h.Then([&] { EXPECT_TRUE(h.ScreenHas("Math calculator")); });
  h.ThenKey(key::kEsc);
  h.ThenKey(key::kEsc);
  h.Then([&] { EXPECT_FALSE(h.ScreenHas("Math calculator")); });
  h.ThenKey(key::kAltQ);
  EXPECT_TRUE(h.Run());
}

}  // namespace
}  // namespace kirva::shell

namespace kirva::shell {
namespace {

TEST(ToolsApplication, WiderScreensKeepTheClockAtTheRightEdge) {
  ShellHarness h(100, 30);
  h.Start({});
  EXPECT_EQ(h.Row(0).substr(89), " 1:05:09 pm");
  EXPECT_NE(h.Row(29).find("F1 Help"), std::string::npos);
  h.ThenKey(key::kF4);
  h.Then([&] { h.backend.Resize(120, 40); });
  h.Then([&] {
    EXPECT_EQ(h.Row(0).substr(109), " 1:05:09 pm");
    EXPECT_NE(h.Row(38).find("F4 Resume..."), std::string::npos);  // the blackout follows the desktop
    EXPECT_EQ(h.Row(38).substr(106), " F4 Resume... ");  // the face: 14 columns to the right edge
  });
  h.Run();
}

}  // namespace
}  // namespace kirva::shell
