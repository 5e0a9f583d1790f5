#include "tools/shell/banner.h"

#include <array>

namespace kirva::shell {
namespace {

// The logo "KIRVA" in a 5 x 7 dot font; every dot is drawn two columns wide and two rows tall.
constexpr int kGlyphRows = 7;
constexpr std::array<std::array<const char*, kGlyphRows>, 5> kGlyphs = {{
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},  // K
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"},  // I
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
    {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."},  // V
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
}};
constexpr int kLineWidth = 80;
constexpr int kLeftMargin = 7;
constexpr int kGlyphGap = 4;  // columns between letters

// A line of light shade with the dots set to dark shade, each dark run wrapped in tildes so
// that it is drawn in the highlight attribute.
std::string Shade(const std::string& dots) {
  std::string line;
  bool dark = false;
  for (char d : dots) {
    const bool want_dark = d == '#';
    if (want_dark != dark) {
      line += '~';
      dark = want_dark;
    }
    line += want_dark ? kDarkShade : kLightShade;
  }
  if (dark) line += '~';
  // The view is filled with light shade first, so the background after the last dark run
  // need not be written; this keeps the longest line within 91 characters.
  const std::size_t last = line.rfind('~');
  if (last != std::string::npos) line.resize(last + 1);
  return line;
}

std::string DotRow(int glyph_row) {
  std::string dots(kLeftMargin, '.');
  for (std::size_t g = 0; g < kGlyphs.size(); ++g) {
    if (g > 0) dots.append(kGlyphGap, '.');
    for (const char* p = kGlyphs[g][glyph_row]; *p != '\0'; ++p) dots.append(2, *p);
  }
  dots.resize(kLineWidth, '.');
  return dots;
}

std::vector<std::string> BuildLines() {
  const std::string blank(kLineWidth, '.');
  std::string bar(kLineWidth, '.');
  for (int c = kLeftMargin; c < kLineWidth - kLeftMargin - 6; ++c) bar[c] = '#';
  std::vector<std::string> dots = {blank, blank};                   // lines 1-2
  for (int r = 0; r < kGlyphRows; ++r) dots.insert(dots.end(), 2, DotRow(r));  // lines 3-16
  dots.push_back(blank);                                            // line 17
  dots.push_back(bar);                                              // line 18
  dots.push_back(blank);                                            // line 19
  std::vector<std::string> lines;
  for (const std::string& d : dots) lines.push_back(Shade(d));
  lines.push_back(std::string(kLineWidth, kLightShade));            // line 20: plain light shade
  return lines;
}

}  // namespace

const std::vector<std::string>& BannerLines() {
  static const std::vector<std::string> lines = BuildLines();
  return lines;
}

std::vector<BannerRow> BannerLayout(int screen_rows) {
  std::vector<BannerRow> rows;
  int row = screen_rows < 50 ? 2 : 5;
  for (int line = 0; line < kBannerLineCount; ++line) {
    rows.push_back({row, line});
    ++row;
    if (screen_rows >= 26 && row >= 2 && row <= 42) {
      rows.push_back({row, line});
      ++row;
    }
  }
  return rows;
}

}  // namespace kirva::shell
