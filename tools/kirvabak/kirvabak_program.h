// kirvabak, the command-line program over the backup and restore engines, for scripted and
// scheduled backups:
//   kirvabak backup  [--yes] SOURCE_DIR DEST_DIR   the data-set files of SOURCE_DIR into a set
//   kirvabak restore [--yes] SET_DIR DEST_DIR      as the Restore command, temporary files and all
//   kirvabak list    [--yes] SET_DIR               one line per file of the set
//   kirvabak verify  [--yes] SET_DIR               every file decompressed and its sum compared
// Directories are DOS paths (C:\DATA, A:) or host paths (absolute, through the drive table).
// Exit codes: 0 success, 1 failure (the path and its cause named), 2 usage (one line). The
// listing and results go to `out`; prompts, progress, warnings and errors to `err`. The drive
// table and floppy drives must be set up by the caller (main does).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/kirvabak/terminal_conversation.h"

namespace kirva::backup {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// `args` without the program name. `live` when `err` is a terminal: the progress is shown as
// one line that updates in place.
int RunKirvabak(const std::vector<std::string>& args, TerminalConversation::LineReader read_line,
                std::ostream& out, std::ostream& err, bool live = false);

// The usage text of --help.
std::string KirvabakUsage();

}  // namespace kirva::backup
