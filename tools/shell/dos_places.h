// The file-search places of the running program as the DOS layer reports them: the current
// directory, the program's own directory (DOS 3 and later) and PATH; and whether a file exists.
#pragma once

#include <string>

#include "tools/shell/file_search.h"

namespace kirva::shell {

SearchPlaces SearchPlacesOfProcess();

// An existing entry that is neither a directory nor a volume label.
bool DosFileExists(const std::string& dos_path);

}  // namespace kirva::shell
