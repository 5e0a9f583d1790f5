// What DOS tells a program about itself and its machine: the DOS version (5.0), the program's
// own path as a DOS path, and the environment. The environment is the host's; its texts are
// taken as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_error.h"

namespace dos {

struct DosVersion {
  int major = 5;
  int minor = 0;
};
DosVersion GetDosVersion();

// The running program file as a full DOS path through the drive table (C:\...\KIRVATLS), or
// empty when no drive holds it or its host name is no DOS name.
std::string ProgramPath();

// The DOS path of a host path through the drive table, every name as its directory shows it
// (a long name as its alias), so the DOS path reaches exactly that host entry; none when it does
// not exist, no drive holds it or a name on the way is not seen.
std::optional<std::string> DosPathOfHostPath(std::string_view host_path);
// Why a host path has no DOS path, as one cause after the path: the first name on its way that
// is missing or no directory, no drive of the table holding it, or the name on its way that DOS
// cannot see. Empty when it has one.
std::string WhyNoDosPath(std::string_view host_path);
// The other way: the host path of an existing entry that a DOS path reaches on a drive served
// by a host directory (with the host's own spelling of every name); none on other drives or
// when it does not exist.
std::optional<std::string> HostPathOfDosPath(std::string_view dos_path);

std::optional<std::string> GetEnvironment(std::string_view name);

// Writes code page 437 text to the program's standard output (shown as UTF-8), as the DOS
// command tool's "Press any key..." is. kWriteFault when the output is closed.
DosError WriteStandardOutput(std::string_view text);

}  // namespace dos
