// The online help as a tool of the frame: 1701 opens help at GeneralHelpTopic(), 1702 at
// "Using help" (336). The help window is shown modally over everything while the blackout
// screen shows, modally on the desktop while a backup or restore runs and in single-tool mode,
// and as a desktop window otherwise.
#pragma once

namespace kirva::shell {

class ToolsApplication;

void RunGeneralHelp(ToolsApplication& app);
void RunUsingHelp(ToolsApplication& app);

}  // namespace kirva::shell
