// The Backup and Restore commands as tools of the frame: each runs its whole procedure inside
// the command, with the frame's backup-running flag set meanwhile (so that help asked for
// during the run opens modally).
#pragma once

namespace kirva::shell {

class ToolsApplication;

void RunBackup(ToolsApplication& app);
void RunRestore(ToolsApplication& app);

}  // namespace kirva::shell
