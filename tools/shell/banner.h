// The blackout screen's banner: 20 lines of code page 437 light-shade and dark-shade blocks
// (a block-letter logo in lines 1..19, plain light shade in line 20), a tilde in a line switching
// between the normal and the highlight attribute; and where each line goes on a screen of a
// given height (shown twice, for double height, on screens of 43 and more rows).
#pragma once

#include <string>
#include <vector>

namespace kirva::shell {

inline constexpr int kBannerLineCount = 20;
inline constexpr char kLightShade = static_cast<char>(176);
inline constexpr char kDarkShade = static_cast<char>(178);

// The banner lines, each at most 91 characters, tildes included.
const std::vector<std::string>& BannerLines();

struct BannerRow {
  int row;   // row inside the banner view
  int line;  // index into BannerLines()
};

// The rows the banner lines are written at, in order, for an application `screen_rows` tall.
std::vector<BannerRow> BannerLayout(int screen_rows);

}  // namespace kirva::shell
