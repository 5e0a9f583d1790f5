// What DOS tells a program about itself and its machine: the DOS version (5.0), the program's
// own path as a DOS path, and the environment. The environment is the host's; its texts are
// taken as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dos {

struct DosVersion {
  int major = 5;
  int minor = 0;
};
DosVersion GetDosVersion();

// The running program file as a full DOS path through the drive table (C:\...\KIRVATLS), or
// empty when no drive holds it or its host name is no DOS name.
std::string ProgramPath();

// The DOS path of a host path through the drive table; none when no drive holds it.
std::optional<std::string> DosPathOfHostPath(std::string_view host_path);

std::optional<std::string> GetEnvironment(std::string_view name);

}  // namespace dos
