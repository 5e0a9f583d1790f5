// Command numbers of the framework. Commands are 16-bit numbers; those below 100 are the
// framework's own, the application chooses the rest. Broadcast-only numbers sit in 50..99 so
// they never meet an application command.
#pragma once

#include <cstdint>

namespace textui {

inline constexpr uint16_t cmValid = 0;     // asked of Valid() when a view is about to run
inline constexpr uint16_t cmQuit = 1;
inline constexpr uint16_t cmError = 2;
inline constexpr uint16_t cmMenu = 3;      // activate the menu bar
inline constexpr uint16_t cmClose = 4;
inline constexpr uint16_t cmZoom = 5;
inline constexpr uint16_t cmResize = 6;    // move and resize the current window by keys
inline constexpr uint16_t cmNext = 7;      // next window
inline constexpr uint16_t cmPrev = 8;
inline constexpr uint16_t cmHelp = 9;      // help button of a framework dialog
inline constexpr uint16_t cmOK = 10;
inline constexpr uint16_t cmCancel = 11;
inline constexpr uint16_t cmYes = 12;
inline constexpr uint16_t cmNo = 13;
inline constexpr uint16_t cmDefault = 14;  // press the default button

// Broadcasts.
inline constexpr uint16_t cmReceivedFocus = 50;     // info: the view that got the focus
inline constexpr uint16_t cmReleasedFocus = 51;     // info: the view that lost it
inline constexpr uint16_t cmCommandSetChanged = 52;
inline constexpr uint16_t cmScrollBarChanged = 53;  // info: the scroll bar
inline constexpr uint16_t cmScrollBarClicked = 54;
inline constexpr uint16_t cmSelectWindowNum = 55;   // value: the window number
inline constexpr uint16_t cmListItemSelected = 56;  // info: the list viewer
inline constexpr uint16_t cmRecordHistory = 57;     // input lines store their text in the history
inline constexpr uint16_t cmGrabDefault = 58;       // a button takes the default role
inline constexpr uint16_t cmReleaseDefault = 59;
inline constexpr uint16_t cmFileFocused = 60;       // file dialog: info is the list viewer
inline constexpr uint16_t cmFileDoubleClicked = 61;
inline constexpr uint16_t cmDirSelection = 62;      // change-directory dialog list moved
inline constexpr uint16_t cmScreenResized = 63;     // the screen has a new size

}  // namespace textui
