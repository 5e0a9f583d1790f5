// The application palette: 137 text attributes for each of colour, black-and-white and
// monochrome screens. Entries 1..127 have the framework's fixed meaning:
//   1 desktop; 2..7 menus (normal, disabled, shortcut, selected, selected disabled, selected
//   shortcut); 8..15 blue, 16..23 cyan, 24..31 gray windows (passive frame, active frame, frame
//   icons, scroll-bar page, scroll-bar controls, normal text, selected text, reserved);
//   32..63 gray dialogs, 64..95 blue dialogs, 96..127 cyan dialogs (see DialogPalette);
//   128..137 the application's own (help window, title line, clock in kirvatls).
// Entries outside 1..137 read as the error attribute 0xCF and are never written.
#pragma once

#include <array>
#include <cstdint>

#include "platform/textui/backend.h"

namespace textui {

inline constexpr int kAppPaletteSize = 137;

// Dialog palette slots (indices into a dialog's 32-entry palette).
enum DialogColor : uint8_t {
  dcFramePassive = 1, dcFrameActive, dcFrameIcon, dcScrollPage, dcScrollControls,
  dcStaticText, dcLabel, dcLabelSelected, dcLabelShortcut,
  dcButton, dcButtonDefault, dcButtonSelected, dcButtonDisabled, dcButtonShortcut, dcButtonShadow,
  dcCluster, dcClusterSelected, dcClusterShortcut,
  dcInput, dcInputSelected, dcInputArrows, dcHistoryButton, dcHistorySides,
  dcHistoryScrollPage, dcHistoryScrollControls,
  dcListNormal, dcListFocused, dcListSelected, dcListDivider, dcInfoPane, dcClusterDisabled,
  dcReserved
};

class AppPalette {
 public:
  AppPalette();
  uint8_t Get(PaletteMode mode, int index) const;
  void Set(PaletteMode mode, int index, uint8_t attr);
  // The 137 bytes of one mode, entry 1 first.
  const uint8_t* Data(PaletteMode mode) const { return table_[static_cast<int>(mode)].data(); }

 private:
  std::array<std::array<uint8_t, kAppPaletteSize>, 3> table_;
};

// Black-and-white or monochrome form of a colour attribute (light backgrounds become reverse
// video, bright foregrounds stay bright).
uint8_t WithoutColor(uint8_t attr, PaletteMode mode);

}  // namespace textui
