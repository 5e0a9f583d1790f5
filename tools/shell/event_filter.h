// The frame's event filter: what happens to every event any event loop of kirvatls fetches
// (the application's and every modal dialog's), after the status line has turned its keys into
// commands and before any view sees the event. `FilterEvent` only decides; the frame carries
// the decision out on the framework's event.
#pragma once

#include <cstdint>

namespace kirva::shell {

struct FilterInput {
  enum class Kind { kKey, kCommand, kRightMouseDown, kOther };
  Kind kind = Kind::kOther;
  std::uint16_t code = 0;  // key code or command number
};

struct FilterState {
  bool single_tool = false;
  bool blackout_showing = false;
};

enum class FilterAction {
  kPass,              // the event goes on unchanged
  kPassAsCommand,     // the event goes on as command `command`
  kPassAsEscape,      // the event goes on as the key Esc
  kOpenBlackout,      // open the blackout screen (if not showing) and discard the event
  kHandleHelp,        // handle command 1701 through the command handler now, then discard
  kCloseToolWindow,   // end the modal run of the window over the desktop with command 4, discard
  kDiscard,
};

struct FilterDecision {
  FilterAction action = FilterAction::kPass;
  std::uint16_t command = 0;  // for kPassAsCommand
};

FilterDecision FilterEvent(const FilterInput& input, const FilterState& state);

}  // namespace kirva::shell
