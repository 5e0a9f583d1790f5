// Turns one scheme of the colour file into application palette entries (1-based entry numbers
// of the 137-entry application palette). Entries the scheme does not name keep their values.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/shell/colour_file_format.h"

namespace kirva::shell {

using ColourScheme = std::array<std::uint8_t, colour_file::kRecordSize>;

struct PaletteSetting {
  int entry;            // 1..137
  std::uint8_t colour;  // text attribute
};

// Every palette entry the scheme sets, including the two computed ones (46 and 54).
std::vector<PaletteSetting> PaletteSettingsOf(const ColourScheme& scheme);

}  // namespace kirva::shell
