// The help window on the headless screen, driven by keys, mouse and commands through a frame
// stand-in that routes the general-help command as kirvatls's frame does.
#include "tools/help/help_window.h"

#include <gtest/gtest.h>

#include "platform/textui/commands.h"
#include "platform/textui/test_app.h"
#include "tools/help/help_compiler.h"
#include "tools/help/help_controller.h"

namespace kirva::help {
namespace {

using textui::Event;
using textui::Rect;

constexpr std::uint16_t kGeneralHelp = 1701;
constexpr std::uint16_t kProbe = 9999;  // a command the stand-in frame turns into a look at the state

// Topics 0 … 10 in a chain (k leads to k + 1), topic 336, and a long topic 50.
std::vector<std::uint8_t> TestHelpFile() {
  std::string source;
  for (int k = 0; k <= 10; ++k) {
    source += ".topic " + std::to_string(k) + " t" + std::to_string(k) + " Topic " + std::to_string(k) + "\n";
    source += "Go on to {the next topic:" + std::to_string(k == 10 ? 0 : k + 1) + "}.\n";
  }
  source += ".topic 336 using Using help\nHow to use help; see the {list:0}.\n";
  source += ".topic 50 long Long\n";
  for (int i = 0; i < 12; ++i) source += "word word word word word word word word word word ";
  source += "\n";
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  EXPECT_TRUE(BuildHelpFile(source, "test.txt", &bytes, &errors));
  return bytes;
}

std::vector<textui::StatusDef> StatusDefs() {
  return {
      textui::StatusDef{336, 336,
                        {{"~Alt+F1~ Previous topic", textui::kbAltF1, kCommandPreviousTopic},
                         {"~Alt+T~ Topic List", 0x1400, kCommandTopicList},
                         {"~Esc~ Close Help", 0, textui::cmCancel},
                         {"~F5~ Zoom", 0x3F00, textui::cmZoom},
                         {"", 0x3B00, kGeneralHelp}}},
      textui::StatusDef{0, 0xFFFF, {{"~F1~ Help", 0x3B00, kGeneralHelp}}},
  };
}

struct HelpWindowTest : ::testing::Test {
  textui::HeadlessBackend backend{80, 25};
  textui::TestApp app{backend, {}, StatusDefs()};
  std::vector<std::string> errors;
  bool single_tool = false;
  HelpShowMode mode = HelpShowMode::kDesktopWindow;
  std::uint16_t start_topic = 0;
  std::vector<std::uint8_t> file = TestHelpFile();
  std::unique_ptr<HelpController> help;
  std::function<void()> probe;

  void SetUp() override {
    app.filter = [this](Event& e) {
      if (e.what != textui::evCommand) return;
      if (e.message.command == kProbe) {
        if (probe) probe();
        textui::ClearEvent(e);
      } else if (e.message.command == kGeneralHelp) {
        textui::ClearEvent(e);
        // The frame's rule: in single-tool help mode F1 in the open window asks for topic 336.
        const std::uint16_t topic =
            single_tool ? (help->IsOpen() ? 336 : start_topic) : app.FocusedHelpCtx();
        help->OpenHelp(app, topic, mode);
      }
    };
  }

  void MakeController(HelpStreamOpener opener = {}) {
    if (!opener) {
      opener = [this](const std::string&) { return std::make_unique<MemoryHelpStream>(file); };
    }
    help = std::make_unique<HelpController>(HelpSettings{
        "C:\\KIRVA\\KIRVAHLP.HLP", single_tool, opener, [this](const std::string& t) { errors.push_back(t); }});
  }

  void Run() { app.Run(); }
  std::uint16_t ShownTopic() { return help->window()->viewer().state().topic_number(); }
};

TEST_F(HelpWindowTest, OpensPlacedAndColouredOnTheDesktop) {
  MakeController();
  help->OpenHelp(app, 3, mode);
  ASSERT_TRUE(help->IsOpen());
  HelpWindow* w = help->window();
  EXPECT_EQ(w->GetBounds(), Rect(5, 2, 75, 16));  // desktop 80 x 24
  EXPECT_EQ(w->GetHelpCtx(), kHelpWindowContext);
  EXPECT_NE(app.Row(2).find(" Help "), std::string::npos);
  EXPECT_EQ(app.Row(3).substr(6, 8), "Topic 3 ");
  EXPECT_EQ(app.Row(4).substr(6, 24), "Go on to the\xFFnext\xFFtopic.");
  EXPECT_EQ(app.At(6, 5).attr, 0x30);   // normal text, entry 133
  EXPECT_EQ(app.At(15, 4).attr, 0x1E);  // the selected reference, entry 135
  EXPECT_EQ(app.At(29, 4).attr, 0x30);
  EXPECT_EQ(app.At(6, 3).attr, 0x30);
}

TEST_F(HelpWindowTest, NineLinksThenAltF1EightTimesThenTopicList) {
  MakeController();
  help->OpenHelp(app, 1, mode);
  for (int i = 0; i < 9; ++i) backend.PushKey(textui::kbEnter);
  backend.PushEvent(Event::Command(kProbe));
  for (int i = 0; i < 8; ++i) {
    backend.PushKey(textui::kbAltF1);
    backend.PushEvent(Event::Command(kProbe));
  }
  std::vector<int> shown;
  probe = [&] { shown.push_back(ShownTopic()); };
  Run();
  EXPECT_EQ(shown, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 0}));
  EXPECT_EQ(app.Row(3).substr(6, 8), "Topic 0 ");
}

TEST_F(HelpWindowTest, AltTShowsTheTopicListAndAltF1ReturnsFromIt) {
  MakeController();
  help->OpenHelp(app, 7, mode);
  backend.PushKey(0x1400);  // Alt+T
  backend.PushEvent(Event::Command(kProbe));
  backend.PushKey(textui::kbAltF1);
  backend.PushEvent(Event::Command(kProbe));
  std::vector<int> shown;
  probe = [&] { shown.push_back(ShownTopic()); };
  Run();
  EXPECT_EQ(shown, (std::vector<int>{0, 7}));
}

TEST_F(HelpWindowTest, HelpForAWindowBehindOthersChangesItsTopicWithoutRaisingIt) {
  MakeController();
  help->OpenHelp(app, 2, mode);
  auto* other = app.GetDesktop()->Insert(std::make_unique<textui::Window>(Rect(0, 0, 30, 10), "Other"));
  other->help_ctx_ = 5;
  other->Select();
  ASSERT_EQ(app.GetDesktop()->Front(), other);
  backend.PushKey(0x3B00);  // F1 in the other window: its context 5
  Run();
  EXPECT_EQ(ShownTopic(), 5);
  EXPECT_EQ(help->window()->viewer().state().history().entry(2), 2);
  EXPECT_EQ(app.GetDesktop()->Front(), other);
}

TEST_F(HelpWindowTest, ZoomRewrapsTheTopic) {
  MakeController();
  help->OpenHelp(app, 50, mode);
  HelpViewer& viewer = help->window()->viewer();
  const int narrow_lines = viewer.state().line_count();
  backend.PushKey(0x3F00);  // F5
  Run();
  EXPECT_TRUE(help->window()->Zoomed());
  EXPECT_EQ(viewer.state().width(), 78);
  EXPECT_LT(viewer.state().line_count(), narrow_lines);
  EXPECT_EQ(viewer.state().line_count(), 1 + 8);  // the title, then 120 words, 15 a line at 78
}

TEST_F(HelpWindowTest, TabAndEnterFollowALinkAndMouseDoubleClickToo) {
  MakeController();
  help->OpenHelp(app, 336, mode);
  backend.PushKey(textui::kbTab);  // one reference only: stays on it
  backend.PushKey(textui::kbEnter);
  backend.PushEvent(Event::Command(kProbe));
  // Topic 0: "Go on to the next topic." on row 4; double click on "next".
  backend.PushMouse(textui::evMouseDown, {6 + 14, 4}, textui::mbLeftButton, true);
  backend.PushEvent(Event::Command(kProbe));
  std::vector<int> shown;
  probe = [&] { shown.push_back(ShownTopic()); };
  Run();
  EXPECT_EQ(shown, (std::vector<int>{0, 1}));
}

TEST_F(HelpWindowTest, EscClosesTheDesktopWindow) {
  MakeController();
  help->OpenHelp(app, 0, mode);
  backend.PushKey(textui::kbEsc);
  Run();
  EXPECT_FALSE(help->IsOpen());
}

TEST_F(HelpWindowTest, SingleToolHelpRunsModallyAndF1InsideShowsUsingHelp) {
  single_tool = true;
  mode = HelpShowMode::kModalOnDesktop;
  start_topic = 4;
  MakeController();
  std::vector<int> shown;
  std::vector<int> tops;
  backend.PushEvent(Event::Command(kGeneralHelp));  // the start command of single-tool mode
  backend.PushEvent(Event::Command(kProbe));
  backend.PushKey(0x3B00);                          // F1 inside help
  backend.PushEvent(Event::Command(kProbe));
  backend.PushKey(0x3F00);                          // zoom: the top row stays free
  backend.PushEvent(Event::Command(kProbe));
  backend.PushKey(textui::kbEsc);
  backend.PushEvent(Event::Command(kProbe));        // after the run: nothing open
  probe = [&] {
    if (!help->IsOpen()) {
      shown.push_back(-1);
      return;
    }
    shown.push_back(ShownTopic());
    tops.push_back(help->window()->GetBounds().a.y);
  };
  Run();
  EXPECT_EQ(shown, (std::vector<int>{4, 336, 336, -1}));
  EXPECT_EQ(tops, (std::vector<int>{2, 2, 1}));
}

TEST_F(HelpWindowTest, SingleToolWindowKeepsOffTheDesktopTopRow) {
  single_tool = true;
  mode = HelpShowMode::kModalOnDesktop;
  MakeController();
  std::vector<Rect> bounds;
  backend.PushEvent(Event::Command(kProbe));  // moves the window onto the top row
  backend.PushEvent(Event::Command(kProbe));
  backend.PushKey(0x3F00);                    // zoom
  backend.PushEvent(Event::Command(kProbe));
  backend.PushKey(textui::kbEsc);
  probe = [&] {
    HelpWindow* w = help->window();
    if (bounds.empty()) {
      Rect r = w->GetBounds();
      r.Move(0, -r.a.y);
      w->Locate(r);
    }
    bounds.push_back(w->GetBounds());
  };
  help->OpenHelp(app, 0, mode);
  // One row lower than asked, and zoomed one row shorter than the 24-row desktop, below its top row.
  EXPECT_EQ(bounds, (std::vector<Rect>{Rect(5, 1, 75, 15), Rect(5, 1, 75, 15), Rect(0, 1, 80, 24)}));
}

TEST(HelpWindowOverTheApplication, RunsInTheProgramBelowTheMenuBar) {
  // As while the blackout screen shows: modal over the whole application, placed as on the desktop.
  textui::HeadlessBackend backend{80, 25};
  textui::Menu menu{{textui::SubMenu(" ~F~ile ", 0, {textui::MenuCommand("E~x~it", textui::cmQuit, 0, 0, "")})}};
  textui::TestApp app{backend, menu, StatusDefs()};
  const std::vector<std::uint8_t> file = TestHelpFile();
  HelpController help(HelpSettings{"HELP", false,
                                   [&](const std::string&) { return std::make_unique<MemoryHelpStream>(file); },
                                   [](const std::string&) {}});
  textui::Group* owner = nullptr;
  std::vector<Rect> bounds;
  app.filter = [&](Event& e) {
    if (e.what == textui::evCommand && e.message.command == kProbe) {
      owner = help.window()->Owner();
      if (bounds.size() == 2) help.window()->Locate(Rect(5, 20, 75, 33));  // down over the status line
      bounds.push_back(help.window()->GetBounds());
      textui::ClearEvent(e);
    }
  };
  backend.PushEvent(Event::Command(kProbe));
  backend.PushKey(0x3F00);  // zoom: the desktop's area, so the menu bar and status line stay
  backend.PushEvent(Event::Command(kProbe));
  backend.PushEvent(Event::Command(kProbe));
  backend.PushKey(textui::kbEsc);
  help.OpenHelp(app, 0, HelpShowMode::kModalOverApplication);
  EXPECT_EQ(owner, &app);
  // Rows 2-14 of a desktop of 23 rows from screen row 1; zoomed, that desktop's rows; moved
  // down, it stops at the desktop's bottom row.
  EXPECT_EQ(bounds, (std::vector<Rect>{Rect(5, 3, 75, 16), Rect(0, 1, 80, 24), Rect(5, 11, 75, 24)}));
  EXPECT_FALSE(help.IsOpen());
}

TEST_F(HelpWindowTest, CancelCommandClosesAModalRun) {
  mode = HelpShowMode::kModalOnDesktop;
  MakeController();
  backend.PushEvent(Event::Command(textui::cmCancel));  // the status item "Esc Close Help"
  help->OpenHelp(app, 0, mode);
  EXPECT_FALSE(help->IsOpen());
}

TEST_F(HelpWindowTest, AMissingHelpFileIsReported) {
  MakeController([](const std::string&) { return std::unique_ptr<HelpStream>(); });
  help->OpenHelp(app, 0, mode);
  EXPECT_FALSE(help->IsOpen());
  EXPECT_EQ(errors, std::vector<std::string>{"Could not open the help file named C:\\KIRVA\\KIRVAHLP.HLP."});
  file = {'F', 'B', 'H', 'F', 0, 0, 0, 0, 99, 0, 0, 0};  // signature, but no index
  MakeController();
  help->OpenHelp(app, 0, mode);
  EXPECT_FALSE(help->IsOpen());
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(HelpWindowTest, AFileWithoutHelpDataShowsTheNoHelpTopic) {
  file = {'n', 'o', 't', ' ', 'h', 'e', 'l', 'p'};
  MakeController();
  help->OpenHelp(app, 3, mode);
  ASSERT_TRUE(help->IsOpen());
  EXPECT_EQ(app.Row(3).substr(6, 10), std::string(10, ' '));
  EXPECT_EQ(app.Row(4).substr(6, 35), " No help available in this context.");
}

}  // namespace
}  // namespace kirva::help
