#include "tools/shell/event_filter.h"

#include "tools/shell/commands.h"

namespace kirva::shell {

FilterDecision FilterEvent(const FilterInput& input, const FilterState& state) {
  using Kind = FilterInput::Kind;
  // F4 that no status key took: the blackout screen from anywhere.
  if (input.kind == Kind::kKey && input.code == key::kF4) return {FilterAction::kOpenBlackout};
  if (input.kind == Kind::kCommand) {
    std::uint16_t command = input.code;
    if (command == cmd::kQuitRequest) {
      // The hidden quit keys quit only the full desktop, and never under the blackout screen.
      if (state.blackout_showing) return {FilterAction::kPass};
      if (state.single_tool) return {FilterAction::kDiscard};
      return {FilterAction::kPassAsCommand, cmd::kQuit};
    }
    if (command == cmd::kHelpButton) command = cmd::kGeneralHelp;
    // Help is handled at once so that it opens while a modal dialog or tool runs.
    if (command == cmd::kGeneralHelp) return {FilterAction::kHandleHelp};
    return {FilterAction::kPass};
  }
  if (input.kind == Kind::kRightMouseDown && !state.blackout_showing) {
    return state.single_tool ? FilterDecision{FilterAction::kCloseToolWindow} : FilterDecision{FilterAction::kPassAsEscape};
  }
  return {FilterAction::kPass};
}

}  // namespace kirva::shell
