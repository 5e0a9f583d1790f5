/*
 * Checks the event filter as a pure decision: each row gives an event and the two state flags, and
 * names the expected action. The rows cover keys, commands and the right mouse button on the full
 * desktop, in a single tool and under the blackout screen. No framework event is needed, since the
 * filter only returns what the frame is to do.
 */
#include "tools/shell/event_filter.h"

#include <gtest/gtest.h>

#include "tools/shell/commands.h"

namespace kirva::shell {
namespace {

using Kind = FilterInput::Kind;

TEST(EventFilter, DecisionsPerModeAndBlackout) {
  struct Case {
    const char* what;
    FilterInput input;
    bool single_tool;
    bool blackout;
    FilterAction action;
    std::uint16_t command;
  };
  // For a quit request the blackout flag is tested before the single-tool flag: with both set it
  // passes, with single_tool alone it is discarded. F4 gives kOpenBlackout whatever the flags are.
  const Case cases[] = {
      {"F4 full", {Kind::kKey, key::kF4}, false, false, FilterAction::kOpenBlackout, 0},
      {"F4 single", {Kind::kKey, key::kF4}, true, false, FilterAction::kOpenBlackout, 0},
      {"F4 under blackout (status line did not take it)", {Kind::kKey, key::kF4}, false, true, FilterAction::kOpenBlackout, 0},
      {"quit keys full", {Kind::kCommand, cmd::kQuitRequest}, false, false, FilterAction::kPassAsCommand, cmd::kQuit},
      {"quit keys single", {Kind::kCommand, cmd::kQuitRequest}, true, false, FilterAction::kDiscard, 0},
      {"quit keys full under blackout", {Kind::kCommand, cmd::kQuitRequest}, false, true, FilterAction::kPass, 0},
      {"quit keys single under blackout", {Kind::kCommand, cmd::kQuitRequest}, true, true, FilterAction::kPass, 0},
      {"help button", {Kind::kCommand, cmd::kHelpButton}, false, false, FilterAction::kHandleHelp, 0},
      {"general help under blackout", {Kind::kCommand, cmd::kGeneralHelp}, true, true, FilterAction::kHandleHelp, 0},
      {"other command", {Kind::kCommand, cmd::kCancel}, false, true, FilterAction::kPass, 0},
      {"right mouse full", {Kind::kRightMouseDown, 0}, false, false, FilterAction::kPassAsEscape, 0},
      {"right mouse single", {Kind::kRightMouseDown, 0}, true, false, FilterAction::kCloseToolWindow, 0},
      {"right mouse under blackout", {Kind::kRightMouseDown, 0}, false, true, FilterAction::kPass, 0},
      {"other key", {Kind::kKey, key::kEsc}, false, false, FilterAction::kPass, 0},
      {"Alt+Q as a key (no status key took it)", {Kind::kKey, key::kAltQ}, false, false, FilterAction::kPass, 0},
  };
  for (const Case& c : cases) {
    // The braces fill FilterState in declaration order, so swapping its two bool fields would swap
    // the flags without a compile error.
    const FilterDecision d = FilterEvent(c.input, {c.single_tool, c.blackout});
    EXPECT_EQ(d.action, c.action) << c.what;
    // The command number has a meaning only with kPassAsCommand, so it is not compared for other
    // actions.
    if (c.action == FilterAction::kPassAsCommand) {
      EXPECT_EQ(d.command, c.command) << c.what;
    }
  }
}

}  // namespace
}  // namespace kirva::shell
