/*
 * Pairs command numbers with the functions that run them; ToolsApplication::RunCommand takes the
 * first matching row, so a second row for the same command would never be reached.
 */
#include "tools/shell/tool_routes.h"

#include "tools/shell/accessory_tools.h"
#include "tools/shell/backup_tools.h"
#include "tools/shell/blackout_screen.h"
#include "tools/shell/commands.h"
#include "tools/shell/dos_command.h"
#include "tools/shell/help_tools.h"

namespace kirva::shell {
namespace {

const ToolRoute kRoutes[] = {
    {cmd::kBlackout, &RunBlackout},
    {cmd::kRunDosCommand, &RunDosCommand},
    {cmd::kDosShell, &RunDosShell},
    {cmd::kCalculator, &RunCalculator},
    {cmd::kCalendar, &RunCalendar},
    {cmd::kNotepad, &RunNotepad},
    {cmd::kGeneralHelp, &RunGeneralHelp},
    {cmd::kUsingHelp, &RunUsingHelp},
    {cmd::kBackup, &RunBackup},
    {cmd::kRestore, &RunRestore},
};

}  // namespace

// The span points into the static table and stays valid while the program runs.
std::span<const ToolRoute> ToolRoutes() { return kRoutes; }

}  // namespace kirva::shell
