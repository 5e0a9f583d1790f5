#include "tools/shell/banner.h"

#include <gtest/gtest.h>

namespace kirva::shell {
namespace {

TEST(Banner, LinesAreShadesWithBalancedTildes) {
  const auto& lines = BannerLines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kBannerLineCount));
  bool any_dark = false;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 91u);
    int tildes = 0;
    for (char c : line) {
      if (c == '~') ++tildes;
      else EXPECT_TRUE(c == kLightShade || c == kDarkShade);
      // Dark shade only inside a highlighted run.
      if (c == kDarkShade) {
        EXPECT_EQ(tildes % 2, 1);
        any_dark = true;
      }
    }
    EXPECT_EQ(tildes % 2, 0);
  }
  EXPECT_TRUE(any_dark);
  EXPECT_EQ(lines.back(), std::string(80, kLightShade));
}

TEST(Banner, SingleHeightBelowTwentySixRows) {
  const auto layout = BannerLayout(25);
  ASSERT_EQ(layout.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(layout[i].row, 2 + i);
    EXPECT_EQ(layout[i].line, i);
  }
}

TEST(Banner, DoubleHeightUpToRowFortyTwo) {
  struct Case {
    int screen_rows;
    int first_row;
    int last_row;
    std::size_t writes;
  };
  // 43 rows: starts at 2, every line doubled (20 lines end at row 41).
  // 50 rows: starts at 5; line 20 lands on row 43, past 42, and is written once.
  const Case cases[] = {{43, 2, 41, 40}, {50, 5, 43, 39}};
  for (const Case& c : cases) {
    const auto layout = BannerLayout(c.screen_rows);
    ASSERT_EQ(layout.size(), c.writes) << c.screen_rows;
    EXPECT_EQ(layout.front().row, c.first_row);
    EXPECT_EQ(layout[1].row, c.first_row + 1);
    EXPECT_EQ(layout[1].line, 0);
    EXPECT_EQ(layout.back().row, c.last_row);
    EXPECT_EQ(layout.back().line, 19);
  }
}

}  // namespace
}  // namespace kirva::shell
