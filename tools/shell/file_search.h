// Finding kirvatls's files by name when it is started from another directory: the help file
// (current directory, then the program's own directory, then each PATH directory, then the
// installed data directory) and the colour file (current directory, then the program's own
// directory, then the installed data directory). The installed data directory is SHARE\KIRVA
// beside the program's directory, where an installation puts them (/usr/bin and
// /usr/share/kirva). Only the base name and
// extension of a given name are searched for; a drive or directory given with it is not used.
// Paths are DOS paths ("C:\DIR\NAME.EXT").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/install_layout.h"

namespace kirva::shell {

struct SearchPlaces {
  std::string current_directory;  // full DOS path, with or without a trailing "\"
  std::string program_directory;  // directory of the running program; empty when unknown
  std::string path_variable;      // the PATH environment variable, entries separated by ";"
  std::string installed_data_directory{};  // SHARE\KIRVA beside the program's directory; empty when unknown
};

// The one rule of the installation layout, shared with kirvacnv's choice of its work directory.
using kirva::InstalledDataDirectory;

// True when a file of that full DOS path exists (an entry that is neither a directory nor a
// volume label).
using FileExists = std::function<bool(const std::string& dos_path)>;

// The base name and extension of a DOS file name: what follows the last "\", "/" or ":".
std::string BaseNameOf(const std::string& name);

// Directories of a PATH variable, in order, each ending in "\"; empty entries are dropped.
std::vector<std::string> PathDirectories(const std::string& path_variable);

// The full path of the first match, or no value (also for an empty name).
std::optional<std::string> FindFile(const std::string& name, const SearchPlaces& places, const FileExists& exists);

// Where KIRVACLR.DAT is: the current directory, else the program's own directory.
std::optional<std::string> LocateColourFile(const SearchPlaces& places, const FileExists& exists);

}  // namespace kirva::shell
