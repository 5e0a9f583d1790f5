// Alt+P in the help window: the Output dialog, the printer, files overwritten or appended to
// after the Confirmation dialog, on the headless screen over a temporary DOS drive.
#include "tools/help/help_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/dos/dos_test_fixture.h"
#include "platform/textui/commands.h"
#include "platform/textui/test_app.h"
#include "tools/help/help_compiler.h"
#include "tools/help/help_controller.h"

namespace kirva::help {
namespace {

using textui::Event;

constexpr std::uint16_t kProbe = 9999;

class HelpOutputTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    std::string source = ".topic 4 boxes Boxes\n|\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 box \xE2\x96\x80\xE2\x96\x80\n";
    source += ".topic 5 long Long\n";
    for (int i = 0; i < 20; ++i) source += "word word word word ";
    source += "\n";
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildHelpFile(source, "t.txt", &file_, &errors));
    ::setenv("KIRVA_LPT1", Host("printer.out").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("KIRVA_LPT1");
    DosTest::TearDown();
  }

  // Opens help at `topic` as a desktop window `width` columns wide, presses Alt+P and runs the
  // scripted keys; `file_name` answers the file question.
  void PrintTopic(std::uint16_t topic, std::vector<textui::KeyCode> keys, std::optional<std::string> file_name = {},
                  int width = 70) {
    HelpSettings settings{"HELP", false,
                          [this](const std::string&) { return std::make_unique<MemoryHelpStream>(file_); },
                          [](const std::string&) {}};
    if (!use_file_dialog_) settings.output_prompts.choose_file = [file_name](textui::Group&) { return file_name; };
    // A fresh screen for each run: a headless backend counts as closed once its script is used up.
    textui::HeadlessBackend backend{80, 25};
    textui::TestApp app{backend, {}, {textui::StatusDef{336, 336, {{"~Alt+P~ Print", 0x1900, kCommandPrintHelp}}},
                                      textui::StatusDef{0, 0xFFFF, {}}}};
    app.filter = [&](Event& e) {
      if (e.what == textui::evCommand && e.message.command == kProbe) {
        std::string rows;
        for (int y = 0; y < 25; ++y) rows += app.Row(y) + "|";
        screens_.push_back(rows);
        textui::ClearEvent(e);
      }
    };
    HelpController help(settings);
    help.OpenHelp(app, topic, HelpShowMode::kDesktopWindow);
    ASSERT_TRUE(help.IsOpen());
    help.window()->GrowTo(width, 14);
    backend.PushKey(0x1900);  // Alt+P
    backend.PushEvent(Event::Command(kProbe));
    for (textui::KeyCode k : keys) {
      backend.PushKey(k);
      backend.PushEvent(Event::Command(kProbe));
    }
    app.Run();
  }

  std::vector<std::uint8_t> file_;
  bool use_file_dialog_ = false;
  std::vector<std::string> screens_;
};

// Checks a centred dialog of `width` x `height` titled `title` on a probed screen: its frame,
// each text at its column on its row, and each button title inside its columns on the button row.
struct DialogText {
  int row;
  int column;
  const char* text;
};
struct DialogButton {
  const char* title;
  int from;  // first and last column the button may use
  int to;
};
void ExpectDialog(const std::string& screen, const char* title, int width, int height,
                  std::vector<DialogText> texts, int button_row, std::vector<DialogButton> buttons) {
  std::vector<std::string> rows;
  for (std::size_t at = 0, bar; (bar = screen.find('|', at)) != std::string::npos; at = bar + 1) {
    rows.push_back(screen.substr(at, bar - at));
  }
  const auto top = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) {
    return r.find(std::string(" ") + title + " ") != std::string::npos;
  });
  ASSERT_NE(top, rows.end()) << title;
  const int y = static_cast<int>(top - rows.begin());
  const int x = (80 - width) / 2;
  ASSERT_LT(y + height - 1, static_cast<int>(rows.size()));
  EXPECT_EQ(rows[y][x], '\xC9') << title;
  EXPECT_EQ(rows[y][x + width - 1], '\xBB') << title;
  EXPECT_EQ(rows[y + height - 1][x], '\xC8') << title;
  EXPECT_EQ(rows[y + height - 1][x + width - 1], '\xBC') << title;
  for (const DialogText& t : texts) EXPECT_EQ(rows[y + t.row].find(t.text), static_cast<std::size_t>(x + t.column)) << t.text;
  for (const DialogButton& b : buttons) {
    const std::size_t at = rows[y + button_row].find(b.title);
    ASSERT_NE(at, std::string::npos) << b.title;
    EXPECT_GE(static_cast<int>(at), x + b.from) << b.title;
    EXPECT_LE(static_cast<int>(at + std::string(b.title).size()) - 1, x + b.to) << b.title;
  }
}

TEST_F(HelpOutputTest, DialogsAreLaidOutAndEnterTakesTheirDefaultButton) {
  PrintTopic(4, {textui::kbEnter});  // Printer is the default of the Output dialog
  EXPECT_EQ(ReadHostFile("printer.out"), "Boxes\r\n    box --\r\n");
  MakeHostFile("c/HELP.TXT", "before\r\n");
  PrintTopic(4, {'d', textui::kbEnter}, "C:\\HELP.TXT");  // Overwrite is the default of the question
  EXPECT_EQ(ReadHostFile("c/HELP.TXT"), "Boxes\r\n    box --\r\n");
  ASSERT_GE(screens_.size(), 4u);  // Output, after it; Output, Confirmation, ...
  // The static text spans columns 2-47 and is centred in them; buttons at 3, 19 and 35.
  ExpectDialog(screens_[0], "Output", 50, 7, {{2, 7, "Choose the destination of help text."}}, 4,
               {{"Printer", 3, 14}, {"Disk", 19, 30}, {"Cancel", 35, 46}});
  ExpectDialog(screens_[3], "Confirmation", 57, 8,
               {{2, 16, "The file already exists."}, {3, 5, "Do you wish to overwrite or append to the file?"}}, 5,
               {{"Overwrite", 3, 16}, {"Append", 22, 35}, {"Cancel", 38, 51}});
}

TEST_F(HelpOutputTest, PrinterGetsTheFilteredText) {
  PrintTopic(4, {'p'});
  EXPECT_EQ(ReadHostFile("printer.out"), "Boxes\r\n    box --\r\n");
  ASSERT_GE(screens_.size(), 1u);
  EXPECT_NE(screens_[0].find("Output"), std::string::npos);
  EXPECT_NE(screens_[0].find("Choose the destination of help text."), std::string::npos);
}

TEST_F(HelpOutputTest, CancelWritesNothing) {
  PrintTopic(4, {textui::kbEsc});
  EXPECT_FALSE(HostExists("printer.out"));
  PrintTopic(4, {'d'}, std::nullopt);  // the file dialog cancelled
  EXPECT_FALSE(HostExists("printer.out"));
}

TEST_F(HelpOutputTest, ANewFileIsWrittenWith78ColumnLinesFromANarrowWindow) {
  PrintTopic(5, {'d'}, "C:\\HELP.TXT", 30);
  const std::string text = ReadHostFile("c/HELP.TXT");
  std::string words;
  for (int i = 0; i < 15; ++i) words += "word ";
  EXPECT_EQ(text.substr(0, 6 + 75 + 2), "Long\r\n" + words + "\r\n");
}

TEST_F(HelpOutputTest, AnExistingFileIsAppendedToOrOverwritten) {
  MakeHostFile("c/HELP.TXT", "before\r\n");
  PrintTopic(4, {'d', 'a'}, "C:\\HELP.TXT");
  EXPECT_EQ(ReadHostFile("c/HELP.TXT"), "before\r\nBoxes\r\n    box --\r\n");
  EXPECT_TRUE(std::any_of(screens_.begin(), screens_.end(), [](const std::string& s) {
    return s.find("The file already exists.") != std::string::npos;
  }));
  PrintTopic(4, {'d', 'o'}, "C:\\HELP.TXT");
  EXPECT_EQ(ReadHostFile("c/HELP.TXT"), "Boxes\r\n    box --\r\n");
  PrintTopic(4, {'d', textui::kbEsc}, "C:\\HELP.TXT");
  EXPECT_EQ(ReadHostFile("c/HELP.TXT"), "Boxes\r\n    box --\r\n");
}

// A chosen name longer than the 79 characters the destination holds is not cut down to another
// file's name: nothing is written.
TEST_F(HelpOutputTest, ANameTooLongForTheDestinationWritesNothing) {
  std::string name = "C:";
  std::string host = "c";
  for (int i = 0; i < 8; ++i) {
    name += "\\DIRECTRY";
    host += "/DIRECTRY";
  }
  std::filesystem::create_directories(Host(host));
  name += "\\HELPFILE.TXT";  // 87 characters; the first 79 end in \HELP
  ASSERT_EQ(name.size(), 87u);
  PrintTopic(4, {'d'}, name);
  EXPECT_FALSE(HostExists(host + "/HELP"));
  EXPECT_FALSE(HostExists(host + "/HELPFILE.TXT"));
}

TEST_F(HelpOutputTest, TheFileDialogChoosesTheFile) {
  use_file_dialog_ = true;
  std::vector<textui::KeyCode> keys = {'d'};
  for (char c : std::string("C:\\SAVED.TXT")) keys.push_back(static_cast<textui::KeyCode>(static_cast<unsigned char>(c)));
  keys.push_back(textui::kbEnter);
  PrintTopic(4, keys);
  EXPECT_EQ(ReadHostFile("c/SAVED.TXT"), "Boxes\r\n    box --\r\n");
  EXPECT_TRUE(std::any_of(screens_.begin(), screens_.end(), [](const std::string& s) {
    return s.find("Output Help Text") != std::string::npos;
  }));
}

}  // namespace
}  // namespace kirva::help
