/*
 * Checks path parsing, path building and pattern matching on plain values; no drive or file is
 * touched. The parse and pattern tests run tables whose failure message names the text at fault.
 * The tables hold bytes of code page 437 beside ASCII, and whole paths are compared by their names
 * alone.
 */
#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_name.h"

namespace dos {
namespace {

TEST(DosPath, ParseNormalizes) {
  struct Case {
    const char* text;
    char drive;
    bool absolute;
    std::vector<std::string> names;
  };
  // Drive 0 means the text named none; "a:" yields a drive with neither root nor names, which is
  // distinct from "\".
  const Case cases[] = {
      {"C:\\DATA\\KIRVA_1.DAT", 'C', true, {"DATA", "KIRVA_1.DAT"}},
      {"c:/data/kirva_1.dat", 'C', true, {"DATA", "KIRVA_1.DAT"}},
      {"a:", 'A', false, {}},
      {"\\", 0, true, {}},
      {"SUB\\.\\FILE", 0, false, {"SUB", "FILE"}},
      {"\\..\\..\\X", 0, true, {"X"}},  // above the root stays at the root
      {"..\\X", 0, false, {"..", "X"}},
      {"A\\..\\..\\B", 0, false, {"..", "B"}},
      {"LONGFILENAME.TEXT", 0, false, {"LONGFILE.TEX"}},  // cut to 8.3
      {"NAME.", 0, false, {"NAME"}},
      {"C:\\DIR\\\\FILE", 'C', true, {"DIR", "FILE"}},
      {"m\x81ller.txt", 0, false, {"M\x9aLLER.TXT"}},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseDosPath(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->drive, c.drive) << c.text;
    EXPECT_EQ(parsed->absolute, c.absolute) << c.text;
    EXPECT_EQ(parsed->names, c.names) << c.text;
  }
}

TEST(DosPath, NamesDosCannotHoldFail) {
  const char* bad[] = {"A|B", "A<B", "A B", "A.B.C", ".X", "A*B", "WHAT?", "1:\\X", "C:\\A\"B", "TAB\tX",
                       "A+B", "A,B", "A;B", "A=B", "A[B]"};
  for (const char* text : bad) EXPECT_FALSE(ParseDosPath(text)) << text;
  // The length is given because a C string would end at the NUL and leave "A", which parses.
  const std::string with_nul("A\0B", 3);
  EXPECT_FALSE(ParseDosPath(with_nul));
  EXPECT_TRUE(ParseDosPath("C:\\DIR\\*.*", true));
  EXPECT_FALSE(ParseDosPath("C:\\D*R\\*.*", true));  // wildcards only in the last name
  EXPECT_TRUE(ParseDosPath("!@#$%^.)_("));            // the write-protection probe name
  EXPECT_TRUE(ParseDosPath("KIRVA\xFF\xFF\xFF.BAK"));
}

TEST(DosPath, ToStringAndRelative) {
  EXPECT_EQ(DosPath{}.ToString(), "\\");
  EXPECT_EQ((DosPath{{"A", "B.C"}}).ToString(), "\\A\\B.C");
  // Two climbs from \A\B reach the root, the third finds nothing to remove, and C is then added
  // there.
  EXPECT_EQ(ApplyRelative(DosPath{{"A", "B"}}, {"..", "..", "..", "C"}), DosPath{{"C"}});
}

TEST(DosName, Patterns) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // A pattern without a dot has a blank extension, so "*" takes README but not README.TXT.
  // "KIRVA_?" is seven characters and a padding blank, which the 0 of KIRVA_10 fails to match.
  const Case cases[] = {
      {"KIRVA_1.DAT", "*.*", true},     {"KIRVA_1.DAT", "*.DAT", true},   {"KIRVA_1.DAT", "*.IDX", false},
      {"KIRVA_1.DAT", "KIRVA_?.*", true}, {"KIRVA_10.DAT", "KIRVA_?.*", false}, {"README", "*", true},
      {"README.TXT", "*", false},       {"README", "*.*", true},          {"A.B", "A.?", true},
      {"A", "A.?", true},               {"AB", "A?", true},               {"A", "A?", true},
      {"ABC", "A*C", true},             {"AXC", "A*D", true},  // '*' ends its part: "A*D" is "A???????"
      {".", "*.*", true},               {"..", "*.*", true},              {".", "X*", false},
      {"KIRVA\xFF\xFF\xFF.BAK", "KIRVA\xFF\xFF\xFF.BAK", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

}  // namespace
}  // namespace dos
