/*
 * Collects the search places from the DOS layer for the file search. A place that cannot be found
 * out stays empty, and the search skips empty places.
 */
#include "tools/shell/dos_places.h"

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_system.h"

namespace kirva::shell {

SearchPlaces SearchPlacesOfProcess() {
  SearchPlaces places;
  const dos::DosResult<std::string> current = dos::GetCurrentDirectory();
  if (current.ok()) places.current_directory = current.value;
  // Earlier DOS versions do not give a program its own path, so both places derived from it stay
  // empty.
  if (dos::GetDosVersion().major >= 3) {
    const std::string program = dos::ProgramPath();
    const std::size_t cut = program.find_last_of('\\');
    // Keeps the last backslash: "C:\BIN\X.EXE" gives "C:\BIN\".
    if (cut != std::string::npos) places.program_directory = program.substr(0, cut + 1);
    places.installed_data_directory = InstalledDataDirectory(places.program_directory);
  }
  places.path_variable = dos::GetEnvironment("PATH").value_or("");
  return places;
}

bool DosFileExists(const std::string& dos_path) {
  const dos::DosResult<std::uint8_t> attributes = dos::GetFileAttributes(dos_path);
  // A failed attribute query counts as no file.
  return attributes.ok() && (attributes.value & (dos::kAttrDirectory | dos::kAttrVolumeLabel)) == 0;
}

}  // namespace kirva::shell
