/*
 * Checks which application palette entries one scheme sets and which scheme byte each value comes
 * from. The tests read the settings through a map keyed by entry number, and building that map
 * also reports an entry set twice. Two tests use a scheme whose bytes reveal their own position;
 * the last uses a mostly zero scheme to check the two computed entries.
 */
#include "tools/shell/colour_scheme.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kirva::shell {
namespace {

std::map<int, int> SettingsByEntry(const ColourScheme& scheme) {
  std::map<int, int> by_entry;
  for (const PaletteSetting& s : PaletteSettingsOf(scheme)) {
    EXPECT_TRUE(by_entry.emplace(s.entry, s.colour).second) << "entry " << s.entry << " set twice";
  }
  return by_entry;
}

ColourScheme DistinctBytes() {
  ColourScheme scheme{};
  // Byte 14 becomes 0x4E, so a palette value tells its source: 0x40 plus the byte number.
  for (std::size_t i = 0; i < scheme.size(); ++i) scheme[i] = static_cast<std::uint8_t>(0x40 + i);
  return scheme;
}

TEST(ColourScheme, SetsEntriesOneToSixtyOneAndTheApplicationEntries) {
  std::set<int> expected;
  for (int e = 1; e <= 61; ++e) expected.insert(e);
  // Entries 15, 23 and 31 must stay unset, which leaves 58 of the first 61, or 68 with the ten
  // application entries.
  for (int reserved : {15, 23, 31}) expected.erase(reserved);
  for (int e = 128; e <= 137; ++e) expected.insert(e);
  std::set<int> touched;
  for (const auto& [entry, colour] : SettingsByEntry(DistinctBytes())) touched.insert(entry);
  EXPECT_EQ(touched, expected);
}

TEST(ColourScheme, EntriesTakeTheirSchemeBytes) {
  const std::map<int, int> by_entry = SettingsByEntry(DistinctBytes());
  struct Case {
    int entry;
    int scheme_byte;
  };
  const Case cases[] = {{136, 0}, {137, 2}, {1, 4},   {2, 9},   {3, 14},  {6, 14},  {9, 28},
                        {129, 28}, {128, 29}, {58, 32}, {135, 32}, {61, 33}, {133, 33}, {59, 34},
                        {56, 37}, {37, 38}, {39, 39}, {49, 42}, {53, 43}, {52, 44}, {43, 46},
                        {42, 47}, {44, 48}, {45, 49}};
  for (const Case& c : cases) EXPECT_EQ(by_entry.at(c.entry), 0x40 + c.scheme_byte) << "entry " << c.entry;
}

TEST(ColourScheme, ShadowAndHistorySidesAreComputed) {
  ColourScheme scheme{};
  scheme[38] = 0x7E;  // static text: background 7
  scheme[43] = 0x2F;  // selected input line: background 2
  const std::map<int, int> by_entry = SettingsByEntry(scheme);
  // Entry 46 has background 7 of 0x7E with foreground 8; entry 54 joins the two backgrounds, 7 and
  // 2, as 0x72.
  EXPECT_EQ(by_entry.at(46), 0x78);
  EXPECT_EQ(by_entry.at(54), 0x72);
}

}  // namespace
}  // namespace kirva::shell
