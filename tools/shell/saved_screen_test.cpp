/*
 * Checks which image sizes are taken as a screen and how cells are looked up, inside and outside
 * it.
 */
#include "tools/shell/saved_screen.h"

#include <gtest/gtest.h>

namespace kirva::shell {
namespace {

TEST(SavedScreen, TakesTwentyFiveOrFiftyRowsOnly) {
  struct Case {
    std::size_t bytes;
    int rows;
  };
  // One byte off either side of 4000, and 6000 bytes, which would be 37.5 rows, give no screen.
  const Case cases[] = {{4000, 25}, {8000, 50}, {0, 0}, {3999, 0}, {4001, 0}, {6000, 0}, {8002, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SavedScreen::FromImage(std::vector<std::uint8_t>(c.bytes, 'x')).rows(), c.rows) << c.bytes;
  }
}

TEST(SavedScreen, CellsByRowAndColumnBlankOutside) {
  std::vector<std::uint8_t> image(4000, 0);
  image[(1 * 80 + 79) * 2] = 'Z';
  image[(1 * 80 + 79) * 2 + 1] = 0x1E;
  const SavedScreen screen = SavedScreen::FromImage(image);
  EXPECT_EQ(screen.CharAt(1, 79), 'Z');
  EXPECT_EQ(screen.AttributeAt(1, 79), 0x1E);
  // With 25 rows the last valid row is 24, and the last valid column is 79.
  EXPECT_EQ(screen.CharAt(25, 0), 0x20);
  EXPECT_EQ(screen.AttributeAt(0, 80), 0x07);
  EXPECT_EQ(SavedScreen().CharAt(0, 0), 0x20);
}

}  // namespace
}  // namespace kirva::shell
