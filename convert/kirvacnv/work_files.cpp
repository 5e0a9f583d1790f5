/*
 * Decides where the work files go and builds their names. ChooseWorkDirectory takes the directory
 * out of the running program's path and falls back to the current one, an empty path, when that
 * directory is unsuitable; WorkFileName then puts the chosen path before a file name.
 */
#include "convert/kirvacnv/work_files.h"

#include "common/install_layout.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_system.h"

namespace kirva::conversion {

// The separator stays on the result so that a file name can be appended directly; a colon counts
// too, so "C:KIRVACNV" gives "C:".
std::string DirectoryOfProgram(std::string_view program_path) {
  std::string_view kept = program_path.substr(0, kWorkPathLimit);
  std::size_t end = kept.find_last_of("\\:");
  if (end == std::string_view::npos) return "";
  return std::string(kept.substr(0, end + 1));
}

bool IsInstalledProgramDirectory(const std::string& program_directory) {
  const std::string data = InstalledDataDirectory(program_directory);
  if (data.empty()) return false;
  const dos::DosResult<std::uint8_t> attributes = dos::GetFileAttributes(data.substr(0, data.size() - 1));
  return attributes.ok() && (attributes.value & dos::kAttrDirectory) != 0;
}

WorkDirectory ChooseWorkDirectory() {
  WorkDirectory directory;
  directory.program_directory = DirectoryOfProgram(dos::ProgramPath());
  directory.path = directory.program_directory;
  // An unknown program path is already empty, so it skips both tests and moved stays false.
  if (!directory.path.empty() && (IsInstalledProgramDirectory(directory.path) ||
                                  !dos::DirectoryAcceptsNewFiles(directory.path))) {
    directory.path.clear();
    directory.moved = true;
  }
  return directory;
}

std::string WorkFileName(const WorkDirectory& directory, std::string_view file_name) {
  std::string name = directory.path + std::string(file_name);
  if (name.size() > kWorkPathLimit) name.resize(kWorkPathLimit);
  return name;
}

}  // namespace kirva::conversion
