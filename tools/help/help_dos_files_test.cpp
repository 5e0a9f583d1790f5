/*
 * Runs the DOS file functions on a temporary drive C, whose files are prepared and read back
 * through the host directory "c", so the checks compare the bytes really stored. Help files are
 * built in memory by the writer first, and drive faults and the printer variable stand in for
 * hardware trouble.
 */
#include "tools/help/help_dos_files.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"
#include "tools/help/help_file.h"
#include "tools/help/help_file_writer.h"

namespace kirva::help {
namespace {

class HelpDosFilesTest : public dos::testing::DosTest {};

TEST_F(HelpDosFilesTest, ReadsAHelpFileThroughTheDosLayer) {
  HelpFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Add(2, {{false, "Two\r"}}, {}, &error));
  const std::vector<std::uint8_t> bytes = writer.Build();
  // The host name is lower case and the DOS path upper case, so this also relies on lookup
  // ignoring case.
  MakeHostFile("c/kirva/kirvahlp.hlp", std::string(bytes.begin(), bytes.end()));
  auto file = HelpFile::Open(OpenDosHelpStream("C:\\KIRVA\\KIRVAHLP.HLP"));
  ASSERT_NE(file, nullptr);
  HelpTopic topic = file->GetTopic(2);
  topic.SetWidth(40);
  EXPECT_EQ(topic.GetLine(1), "Two");
  EXPECT_EQ(OpenDosHelpStream("C:\\KIRVA\\MISSING.HLP"), nullptr);
  EXPECT_TRUE(DosFileExists("C:\\KIRVA\\KIRVAHLP.HLP"));
  EXPECT_FALSE(DosFileExists("C:\\KIRVA"));
}

TEST_F(HelpDosFilesTest, OutputCreatesOrAppends) {
  HelpTopic topic({{false, "one\rtwo"}}, {});
  EXPECT_EQ(WriteHelpTextToDestination(topic, "C:\\OUT.TXT", false), OutputResult::kWritten);
  // The last line gets a CR LF although the paragraph has no closing carriage return.
  EXPECT_EQ(ReadHostFile("c/OUT.TXT"), "one\r\ntwo\r\n");
  HelpTopic none = HelpTopic::NoHelp();
  EXPECT_EQ(WriteHelpTextToDestination(none, "C:\\OUT.TXT", true), OutputResult::kWritten);
  // The no-help text begins with a carriage return, which gives the empty line after "two".
  EXPECT_EQ(ReadHostFile("c/OUT.TXT"), "one\r\ntwo\r\n\r\n No help available in this context.\r\n");
  EXPECT_EQ(WriteHelpTextToDestination(topic, "C:\\OUT.TXT", false), OutputResult::kWritten);
  EXPECT_EQ(ReadHostFile("c/OUT.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(WriteHelpTextToDestination(topic, "C:\\NODIR\\OUT.TXT", false), OutputResult::kNotOpened);
  // Appending needs an existing file; it does not create one.
  EXPECT_EQ(WriteHelpTextToDestination(topic, "C:\\NEW.TXT", true), OutputResult::kNotOpened);
}

// Overwriting on a disk that fills up, or through a link planted under the name, leaves the old
// file and the link's target as they were.
TEST_F(HelpDosFilesTest, AFailedOverwriteKeepsTheOldFile) {
  HelpTopic topic({{false, "a line of help that does not fit"}}, {});
  MakeHostFile("c/Help.txt", "kept\r\n");
  // The line and its CR LF come to 34 bytes, so the drive fills up partway through the write.
  dos::SetDriveFaults('C', dos::DriveFaults::FullAfter(10));
  EXPECT_EQ(WriteHelpTextToDestination(topic, "C:\\HELP.TXT", false), OutputResult::kWriteFailed);
  // The output to LINK.TXT below needs a working drive again.
  dos::ClearDriveFaults('C');
  EXPECT_EQ(ReadHostFile("c/Help.txt"), "kept\r\n");
  // One entry means that the failed save left no partial file behind; the count must come before
  // LINK.TXT is created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host("c")), {}), 1);
  MakeHostFile("outside.txt", "outside");
  std::filesystem::create_symlink(Host("outside.txt"), Host("c/LINK.TXT"));
  EXPECT_EQ(WriteHelpTextToDestination(topic, "C:\\LINK.TXT", false), OutputResult::kWritten);
  EXPECT_EQ(ReadHostFile("outside.txt"), "outside");
  // The new text is found under the link's name while the target is unchanged, so the save
  // replaced the link instead of writing through it.
  EXPECT_EQ(ReadHostFile("c/LINK.TXT"), "a line of help that does not fit\r\n");
}

}  // namespace
}  // namespace kirva::help

namespace kirva::help {
namespace {

TEST_F(HelpDosFilesTest, PrinterOutputGoesToLpt1) {
  HelpTopic topic({{false, "\xDF\xC4 printed"}}, {});
  ::setenv("KIRVA_LPT1", Host("printer.out").c_str(), 1);
  EXPECT_EQ(WriteHelpTextToDestination(topic, "LPT1", false), OutputResult::kWritten);
  // The default character filter turns 0xDF into "-" and 0xC4 into a blank, which with the text's
  // own blank makes two.
  EXPECT_EQ(ReadHostFile("printer.out"), "-  printed\r\n");
  ::unsetenv("KIRVA_LPT1");
  EXPECT_EQ(WriteHelpTextToDestination(topic, "LPT1", false), OutputResult::kNotOpened);  // no printer
}

}  // namespace
}  // namespace kirva::help
