// The layout an installation gives the programs: the programs in a BIN directory and their data
// (help file, colour file) in SHARE\KIRVA beside it (/usr/bin and /usr/share/kirva). A program
// whose directory has that data directory beside it is an installed one. Paths are DOS paths.
#pragma once

#include <string>

namespace kirva {

// SHARE\KIRVA\ in the parent of a program directory ("C:\USR\BIN\" gives "C:\USR\SHARE\KIRVA\"),
// or empty when the program directory has no parent.
std::string InstalledDataDirectory(const std::string& program_directory);

}  // namespace kirva
