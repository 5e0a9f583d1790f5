/*
 * Checks the parsing of start parameters and the two lookups by start tool. Parse makes fresh
 * options on each call, so no setting carries over from one case to the next; effects of order are
 * tested by putting several parameters into one case. Where a parameter should be ignored, the
 * expected value is the default or the one set before it.
 */
#include "tools/shell/start_options.h"

#include <gtest/gtest.h>

namespace kirva::shell {
namespace {

StartOptions Parse(std::vector<std::string> parameters) { return ParseStartOptions(parameters); }

TEST(StartOptions, NoParametersGiveFullModeAndStandardValues) {
  const StartOptions o = Parse({});
  EXPECT_FALSE(o.single_tool);
  EXPECT_EQ(o.start_tool, StartTool::kOnlineHelp);
  EXPECT_EQ(o.start_help_topic, 0);
  EXPECT_EQ(o.help_file_name, "KIRVAHLP.HLP");
  EXPECT_EQ(o.access_password, "");
  EXPECT_FALSE(o.keep_standard_colours);
}

TEST(StartOptions, PasswordByFirstLetterCutToTenCaseKept) {
  struct Case {
    std::vector<std::string> parameters;
    std::string password;
  };
  // The name before "=" may be any word that starts with P in either case; the text after it keeps
  // its case.
  const Case cases[] = {
      {{"p=Secret"}, "Secret"},
      {{"PASSWORD=Secret"}, "Secret"},
      {{"pw=Secret"}, "Secret"},
      {{"P=abc=def"}, "abc=def"},            // only the first "=" separates
      {{"P=ABCDEFGHIJKLMN"}, "ABCDEFGHIJ"},  // cut to 10
      {{"P=one", "P=two"}, "two"},           // the later wins
      {{"P=one", "P="}, ""},                 // an empty value means no password
      {{"P=one", "Pone"}, "one"},            // without "=" ignored
  };
  // The last parameter labels a failure, as it tells apart the cases that begin with the same one.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.parameters).access_password, c.password) << c.parameters.back();
}

TEST(StartOptions, TopicOnlyFromAValidSixteenBitInteger) {
  struct Case {
    std::string parameter;
    int topic;
  };
  // The limits are tried on both sides: 32767 and -32768 are taken, 32768 and -32769 are not. A
  // leading blank, hexadecimal and a double sign are malformed and leave the topic at its default
  // of 0.
  const Case cases[] = {
      {"T=12", 12},    {"t=12", 12},     {"TOPIC=336", 336}, {"T=-5", -5},    {"T=+7", 7},
      {"T=32767", 32767}, {"T=-32768", -32768}, {"T=32768", 0}, {"T=-32769", 0}, {"T=12x", 0},
      {"T12", 0},      {"T=", 0},        {"T=-", 0},         {"T= 12", 0},    {"T=+-3", 0},
      {"T=0x10", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse({c.parameter}).start_help_topic, c.topic) << c.parameter;
  EXPECT_EQ(Parse({"T=12", "T=oops"}).start_help_topic, 12);  // an ignored parameter keeps the last value
}

TEST(StartOptions, SingleToolModeOnlyFromDEqualsH) {
  struct Case {
    std::vector<std::string> parameters;
    bool single_tool;
  };
  // Only the first character after "=" counts, so "DOS=Help" works like "D=H", while "DH" has no
  // value at all.
  const Case cases[] = {
      {{"D=H"}, true},          {{"d=h"}, true},  {{"DOS=Help"}, true}, {{"D=X"}, false},
      {{"D="}, false},          {{"DH"}, false},  {{"D=H", "D=X"}, true},  // no way back once on
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.parameters).single_tool, c.single_tool) << c.parameters[0];
}

TEST(StartOptions, StartToolFromTheFirstCharacterAfterEquals) {
  struct Case {
    std::vector<std::string> parameters;
    StartTool tool;
  };
  // An unknown letter or an empty value leaves the tool chosen before, so "W=c" followed by "W=x"
  // stays at the calendar; "Wc" alone leaves the default.
  const Case cases[] = {
      {{"W=H"}, StartTool::kOnlineHelp},   {{"w=m"}, StartTool::kCalculator},
      {{"W=Calendar"}, StartTool::kCalendar}, {{"W=n"}, StartTool::kNotepad},
      {{"w=r"}, StartTool::kRunDosCommand},   {{"W=c", "W=x"}, StartTool::kCalendar},
      {{"W=c", "W="}, StartTool::kCalendar},  {{"Wc"}, StartTool::kOnlineHelp},
      {{"W=c", "W=m"}, StartTool::kCalculator},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.parameters).start_tool, c.tool) << c.parameters.back();
}

TEST(StartOptions, HelpFileNameCutTo79) {
  EXPECT_EQ(Parse({"F=C:\\OTHER\\HELP.HLP"}).help_file_name, "C:\\OTHER\\HELP.HLP");
  EXPECT_EQ(Parse({"file=a.hlp"}).help_file_name, "a.hlp");
  // Without "=" the standard name stays.
  EXPECT_EQ(Parse({"F"}).help_file_name, "KIRVAHLP.HLP");
  EXPECT_EQ(Parse({"F=" + std::string(100, 'x')}).help_file_name, std::string(79, 'x'));
}

TEST(StartOptions, TvcolorsOnlyAsTheWholeParameter) {
  EXPECT_TRUE(Parse({"TVCOLORS"}).keep_standard_colours);
  EXPECT_TRUE(Parse({"tvColors"}).keep_standard_colours);
  // One extra letter makes it a T parameter without "=", which changes nothing.
  EXPECT_FALSE(Parse({"TVCOLORSX"}).keep_standard_colours);
  // TVCOLORS=5 is a T parameter.
  const StartOptions o = Parse({"TVCOLORS=5"});
  EXPECT_FALSE(o.keep_standard_colours);
  EXPECT_EQ(o.start_help_topic, 5);
}

TEST(StartOptions, UnknownAndEmptyParametersAreIgnored) {
  // The empty text has no first letter to look at; the others start with characters that select no
  // setting.
  const StartOptions o = Parse({"", "X=1", "/?", "-h", "Q"});
  EXPECT_FALSE(o.single_tool);
  EXPECT_EQ(o.help_file_name, "KIRVAHLP.HLP");
}

TEST(StartOptions, StartCommandsAndUnloadingLines) {
  struct Case {
    StartTool tool;
    std::uint16_t command;
    std::string line;
  };
  // The numbers are written out rather than taken from the cmd constants, so a changed constant
  // fails here.
  const Case cases[] = {
      {StartTool::kOnlineHelp, 1701, "Unloading Online Help..."},
      {StartTool::kCalculator, 1500, "Unloading Calculator..."},
      {StartTool::kCalendar, 1502, "Unloading Calendar..."},
      {StartTool::kNotepad, 1501, "Unloading Note Pad..."},
      {StartTool::kRunDosCommand, 253, "Unloading "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartCommand(c.tool), c.command);
    EXPECT_EQ(UnloadingLine(c.tool), c.line);
  }
}

}  // namespace
}  // namespace kirva::shell
