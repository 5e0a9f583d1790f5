// Names from a set as they are shown: control bytes in caret form, everything else as it is.
#include <gtest/gtest.h>

#include <string>

#include "tools/backup/set_format/shown_name.h"

namespace kirva {
namespace {

TEST(ShownName, ControlBytesAreShownInCaretForm) {
  struct Case {
    std::string name;
    std::string shown;
  };
  for (const Case& c : {Case{"BIN\\KIRVACLR.DAT", "BIN\\KIRVACLR.DAT"},
                        Case{"\x1b]0;owned\x07", "^[]0;owned^G"},
                        Case{"A\r\nB\x7f", "A^M^JB^?"},
                        Case{std::string("\0\x1f", 2), "^@^_"},
                        Case{"\x80\xFF\x9b", "\x80\xFF\x9b"}}) {  // code page 437 letters, shown as such
    EXPECT_EQ(ShownName(c.name), c.shown);
  }
}

}  // namespace
}  // namespace kirva
