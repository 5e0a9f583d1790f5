// Where kirvacnv's work files lie: Errors.Log and PlgSplit.Rec go into the program's own
// directory (the directory of the running program file as DOS reports it, kept to 80
// characters and ending in a backslash), or the current directory when the program's path is
// not known. A work file's name is that directory and the file's name, cut to 80 characters.
#pragma once

#include <string>
#include <string_view>

namespace kirva::conversion {

inline constexpr std::size_t kWorkPathLimit = 80;
inline constexpr const char* kErrorLogName = "Errors.Log";
inline constexpr const char* kPledgeSplitName = "PlgSplit.Rec";

// The directory part of a program path ("C:\KIRVA\BIN\KIRVACNV" -> "C:\KIRVA\BIN\"), from at
// most the first 80 characters of it; empty when the path has no directory part.
std::string DirectoryOfProgram(std::string_view program_path);

// The name of a work file in the program's directory.
std::string WorkFileName(std::string_view file_name);

}  // namespace kirva::conversion
