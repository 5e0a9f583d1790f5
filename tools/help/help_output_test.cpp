// Alt+P in the help window: the Output dialog, the printer, files overwritten or appended to
// after the Confirmation dialog, on the headless screen over a temporary DOS drive.
#include "tools/help/help_output.h"

#include <gtest/gtest.h>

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
