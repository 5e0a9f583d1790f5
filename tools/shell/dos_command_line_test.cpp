/*
 * Checks the blank-line rule on empty, blank and control-character lines, on text with blanks
 * around it, and on a byte above 127.
 */
#include "tools/shell/dos_command_line.h"

#include <gtest/gtest.h>

namespace kirva::shell {
namespace {

TEST(DosCommandLine, OnlyCharactersAboveBlankMakeALine) {
  struct Case {
    std::string line;
    bool blank;
  };
  const Case cases[] = {
      {"", true}, {"   ", true}, {"\t \x01\x1F ", true}, {"dir", false}, {" dir /w ", false},
      {"\xB0", false},  // characters above 127 count as text
  };
  for (const Case& c : cases) EXPECT_EQ(IsBlankCommandLine(c.line), c.blank) << c.line;
}

}  // namespace
}  // namespace kirva::shell
