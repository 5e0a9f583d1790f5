#include "tools/shell/colour_scheme.h"

#include <initializer_list>

namespace kirva::shell {
namespace {

struct SchemeByteUse {
  int scheme_byte;
  std::initializer_list<int> entries;
};

// Which palette entries each scheme byte colours (title, clock, desktop, menus, the blue, cyan
// and help windows, gray windows and dialogs with their controls, lists, buttons).
const SchemeByteUse kUses[] = {
    {0, {136}},
    {2, {137}},
    {4, {1}},
    {9, {2}},
    {10, {5}},
    {11, {4}},
    {12, {7}},
    {14, {3, 6}},
    {28, {9, 17, 129}},
    {29, {8, 16, 128}},
    {30, {10, 12, 18, 20, 130, 132}},
    {31, {11, 19, 131}},
    {32, {14, 22, 58, 135}},
    {33, {13, 21, 57, 60, 61, 133}},
    {34, {59, 134}},
    {35, {25, 33}},
    {36, {24, 32}},
    {37, {26, 28, 34, 35, 36, 55, 56}},
    {38, {27, 37}},
    {39, {39, 48}},
    {40, {38, 47}},
    {42, {40, 49}},
    {43, {30, 51, 53}},
    {44, {29, 50, 52}},
    {46, {43}},
    {47, {41, 42}},
    {48, {44}},
    {49, {45}},
};

}  // namespace

std::vector<PaletteSetting> PaletteSettingsOf(const ColourScheme& scheme) {
  std::vector<PaletteSetting> settings;
  for (const SchemeByteUse& use : kUses) {
    for (int entry : use.entries) settings.push_back({entry, scheme[use.scheme_byte]});
  }
  // The button shadow takes the static-text background with a dark gray foreground; the
  // history sides combine that background with the selected input line's background.
  const int background = scheme[38] & 0xF0;
  settings.push_back({46, static_cast<std::uint8_t>(background + 8)});
  settings.push_back({54, static_cast<std::uint8_t>(background + ((scheme[43] & 0xF0) >> 4))});
  return settings;
}

}  // namespace kirva::shell
