// The calculator and the calendar as tools of the frame: each command opens a new window,
// centred, with its help context; in single-tool mode it runs modally until closed.
#pragma once

namespace kirva::shell {

class ToolsApplication;

void RunCalculator(ToolsApplication& app);
void RunCalendar(ToolsApplication& app);

}  // namespace kirva::shell
