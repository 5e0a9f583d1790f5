// The blackout screen: a frameless dialog over the desktop's area that hides everything behind
// the banner until it is resumed (F4, the Resume button or its status item). With an access
// password, resuming asks for it; three wrong entries end kirvatls at once with exit code 250.
#pragma once

namespace kirva::shell {

class ToolsApplication;

inline constexpr int kPasswordRefusedExitCode = 250;

// Shows the blackout screen until it is left; does nothing if it is already showing.
void RunBlackout(ToolsApplication& app);

}  // namespace kirva::shell
