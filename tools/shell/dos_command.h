// "Run DOS command" and "DOS shell": the terminal goes to the command interpreter named by
// COMSPEC and comes back afterwards, with the whole application redrawn. The DOS command asks
// for one line in the "Run DOS Program" dialog (history list 253) and waits for a key after it
// ran; a blank line or Cancel runs nothing.
#pragma once

#include <cstdint>

namespace kirva::shell {

class ToolsApplication;

inline constexpr std::uint16_t kDosCommandHistory = 253;

void RunDosCommand(ToolsApplication& app);
void RunDosShell(ToolsApplication& app);

}  // namespace kirva::shell
