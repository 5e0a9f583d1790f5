/*
 * Derives the data directory from the path text alone, without checking that it exists.
 */
#include "common/install_layout.h"

namespace kirva {

std::string InstalledDataDirectory(const std::string& program_directory) {
  // Trailing backslashes would otherwise be taken as the cut.
  std::string directory = program_directory;
  while (!directory.empty() && directory.back() == '\\') directory.pop_back();
  const std::size_t cut = directory.find_last_of('\\');
  if (cut == std::string::npos) return "";
  return directory.substr(0, cut + 1) + "SHARE\\KIRVA\\";
}

}  // namespace kirva
