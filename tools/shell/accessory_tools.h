// The accessories as tools of the frame. The calculator and the calendar: each command opens a
// new window, centred, with its help context. The notepad: one window at most, brought to the
// front when asked for again. In single-tool mode each runs modally until closed.
#pragma once

namespace kirva::shell {

class ToolsApplication;

void RunCalculator(ToolsApplication& app);
void RunCalendar(ToolsApplication& app);
void RunNotepad(ToolsApplication& app);

}  // namespace kirva::shell
