#include "tools/shell/dos_command_line.h"

#include <gtest/gtest.h>

namespace kirva::shell {
namespace {

TEST(DosCommandLine, BlankLinesRunNothingOthersGoAsTyped) {
  struct Case {
    std::string line;
    bool blank;
    std::string tail;
  };
  const Case cases[] = {
      {"", true, ""},
      {"   ", true, ""},
      {"\t \x01\x1F ", true, ""},
      {"dir", false, "/Cdir"},
      {" dir /w ", false, "/C dir /w "},
      {"\xB0", false, "/C\xB0"},  // characters above 127 count as text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBlankCommandLine(c.line), c.blank) << c.line;
    if (!c.blank) {
      EXPECT_EQ(InterpreterTail(c.line), c.tail);
    }
  }
}

}  // namespace
}  // namespace kirva::shell
