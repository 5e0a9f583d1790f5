// Command numbers and help contexts of kirvatls: the 16-bit numbers that menus, status keys and
// buttons send between views. Numbers below 100 are the framework's standard commands.
#pragma once

#include <cstdint>

namespace kirva::shell {

namespace cmd {
inline constexpr std::uint16_t kQuit = 1;
inline constexpr std::uint16_t kClose = 4;
inline constexpr std::uint16_t kZoom = 5;
inline constexpr std::uint16_t kResize = 6;
inline constexpr std::uint16_t kNext = 7;
inline constexpr std::uint16_t kHelpButton = 9;
inline constexpr std::uint16_t kOk = 10;
inline constexpr std::uint16_t kCancel = 11;
inline constexpr std::uint16_t kYes = 12;
inline constexpr std::uint16_t kNo = 13;
inline constexpr std::uint16_t kPreviousTopic = 23;
inline constexpr std::uint16_t kDosShell = 36;
// The dialog's history list is also number 253, but that is a separate numbering; the two need not
// stay equal.
inline constexpr std::uint16_t kRunDosCommand = 253;
// The status keys send this instead of kQuit so that the event filter can decide: it becomes 1 on
// the full desktop, is discarded in a single tool and passes unchanged under the blackout screen.
inline constexpr std::uint16_t kQuitRequest = 299;  // the hidden quit keys; filtered per mode
inline constexpr std::uint16_t kCalculator = 1500;
inline constexpr std::uint16_t kNotepad = 1501;
inline constexpr std::uint16_t kCalendar = 1502;
inline constexpr std::uint16_t kBlackout = 1504;
// The event filter treats kHelpButton (9) as this number, so both take the same immediate route to
// help.
inline constexpr std::uint16_t kGeneralHelp = 1701;
inline constexpr std::uint16_t kUsingHelp = 1702;
inline constexpr std::uint16_t kPrintHelp = 5000;
inline constexpr std::uint16_t kTopicList = 5001;
inline constexpr std::uint16_t kBackup = 6033;
inline constexpr std::uint16_t kRestore = 6034;
}  // namespace cmd

namespace hc {
// A help context also selects a set of status keys; 0 has no set of its own and falls in the
// general range 0 to 65535.
inline constexpr std::uint16_t kNoContext = 0;
inline constexpr std::uint16_t kDragging = 1;
inline constexpr std::uint16_t kPasswordDialog = 62;
inline constexpr std::uint16_t kCalculator = 68;
inline constexpr std::uint16_t kNotepad = 69;
inline constexpr std::uint16_t kCalendar = 70;
inline constexpr std::uint16_t kRunDosCommand = 71;
inline constexpr std::uint16_t kBlackout = 73;
inline constexpr std::uint16_t kBackupRestore = 165;
inline constexpr std::uint16_t kUsingHelp = 336;  // also the help window's own context
inline constexpr std::uint16_t kGeneralHelp = 1701;
// The menu item keeps a number apart from 336, whose status keys are those of the help window.
inline constexpr std::uint16_t kUsingHelpItem = 1702;
inline constexpr std::uint16_t kDosShell = 65287;
inline constexpr std::uint16_t kExit = 65288;
}  // namespace hc

namespace key {
// The high byte is the scan code and the low byte the character: F1 has scan code 0x3B and
// character 0.
inline constexpr std::uint16_t kF1 = 0x3B00;
inline constexpr std::uint16_t kF4 = 0x3E00;
inline constexpr std::uint16_t kF5 = 0x3F00;
inline constexpr std::uint16_t kF6 = 0x4000;
inline constexpr std::uint16_t kCtrlF5 = 0x6200;
inline constexpr std::uint16_t kAltF1 = 0x6800;
inline constexpr std::uint16_t kAltF4 = 0x6B00;
inline constexpr std::uint16_t kAltQ = 0x1000;
inline constexpr std::uint16_t kAltF = 0x2100;
inline constexpr std::uint16_t kAltT = 0x1400;
inline constexpr std::uint16_t kAltP = 0x1900;
// Alt+Q has the same scan code 0x10; only the low byte, 0x11 here and 0 there, tells them apart.
inline constexpr std::uint16_t kCtrlQ = 0x1011;
// Enter (0x1C0D) has the same low byte 0x0D, so compare the whole code, not just the character.
inline constexpr std::uint16_t kCtrlM = 0x320D;
inline constexpr std::uint16_t kCtrlN = 0x310E;
inline constexpr std::uint16_t kCtrlL = 0x260C;
inline constexpr std::uint16_t kCtrlD = 0x2004;
inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kEsc = 0x011B;
inline constexpr std::uint16_t kSpace = 0x3920;
}  // namespace key

}  // namespace kirva::shell
