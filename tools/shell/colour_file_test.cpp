/*
 * Checks the colour file reader, and the start-up code that uses it, against files built on a test
 * drive. The bytes written encode both scheme and position, so a read from the wrong record or
 * offset shows up as a wrong value.
 */
#include "tools/shell/colour_file.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_test_fixture.h"
#include "tools/shell/startup.h"

namespace kirva::shell {
namespace {

class ColourFileTest : public dos::testing::DosTest {
 protected:
  // A colour file of `size` bytes at host path `relative`: record 0 names `scheme`, and byte i
  // of scheme k is 0x10 * k + i.
  void Write(const std::string& relative, std::size_t size, int scheme) {
    std::string bytes(size, '\0');
    // The empty-file case has no byte 0 to set.
    if (!bytes.empty()) bytes[0] = static_cast<char>(scheme);
    for (std::size_t i = colour_file::kRecordSize; i < size; ++i) {
      // Byte 50 of scheme 3 is 0x30 + 50 = 98. The largest value, for scheme 10, is 160 + 50 =
      // 210, which still fits in a byte.
      bytes[i] = static_cast<char>(0x10 * (i / colour_file::kRecordSize) + i % colour_file::kRecordSize);
    }
    MakeHostFile(relative, bytes);
  }
};

TEST_F(ColourFileTest, ReadsTheSchemeInUse) {
  // The first, an inner and the last valid scheme number.
  for (int n : {1, 3, 10}) {
    Write("c/KIRVACLR.DAT", 561, n);
    const std::optional<ColourScheme> scheme = ReadColourFile("C:\\KIRVACLR.DAT");
    ASSERT_TRUE(scheme.has_value()) << n;
    EXPECT_EQ((*scheme)[0], 0x10 * n);
    EXPECT_EQ((*scheme)[50], 0x10 * n + 50);
  }
}

TEST_F(ColourFileTest, EveryFailureGivesTheStandardColours) {
  struct Case {
    std::size_t size;
    int scheme;
  };
  // One byte too short, one too long, empty, and record 0 alone; then the right size with numbers
  // just below, just above and far above the range 1 to 10.
  const Case cases[] = {{560, 3}, {562, 3}, {0, 0}, {51, 1}, {561, 0}, {561, 11}, {561, 255}};
  for (const Case& c : cases) {
    Write("c/KIRVACLR.DAT", c.size, c.scheme);
    EXPECT_FALSE(ReadColourFile("C:\\KIRVACLR.DAT").has_value()) << c.size << "/" << c.scheme;
  }
  EXPECT_FALSE(ReadColourFile("C:\\MISSING.DAT").has_value());
}

TEST_F(ColourFileTest, ReadOnlyFileIsNotUsed) {
  Write("c/KIRVACLR.DAT", 561, 2);
  ASSERT_EQ(dos::SetFileAttributes("C:\\KIRVACLR.DAT", dos::kAttrReadOnly), dos::kOk);
  EXPECT_FALSE(ReadColourFile("C:\\KIRVACLR.DAT").has_value());
}

TEST_F(ColourFileTest, StartUpTakesTheCurrentDirectoryUnlessTvcolors) {
  Write("c/WORK/KIRVACLR.DAT", 561, 4);
  ASSERT_EQ(dos::ChangeDirectory("C:\\WORK"), dos::kOk);
  const std::optional<ColourScheme> scheme = StartColourScheme(ParseStartOptions({}));
  ASSERT_TRUE(scheme.has_value());
  // Byte 0 of scheme 4 is 0x10 * 4, which shows that the file in C:\WORK was read.
  EXPECT_EQ((*scheme)[0], 0x40);
  // The file is still in the current directory, so the missing value comes from the switch alone.
  EXPECT_FALSE(StartColourScheme(ParseStartOptions({"tvcolors"})).has_value());
  ASSERT_EQ(dos::ChangeDirectory("C:\\"), dos::kOk);
}

}  // namespace
}  // namespace kirva::shell
