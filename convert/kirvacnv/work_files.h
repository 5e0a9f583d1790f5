// Where kirvacnv's work files lie: Errors.Log and PlgSplit.Rec go into the program's own
// directory (the directory of the running program file as DOS reports it, kept to 80
// characters and ending in a backslash), or the current directory when the program's path is
// not known. An installed program's directory (SHARE\KIRVA beside it, as an installation lays
// out /usr/bin and /usr/share/kirva) never takes them, whoever runs it, and a directory that
// takes no new files cannot: then they go into the current directory, the data set's, so that
// no run loses its log. A work file's name is that directory and the file's name, cut to 80
// characters.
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

struct WorkDirectory {
  std::string path;              // ends in a backslash; empty: the current directory
  std::string program_directory;  // the program's own, whether used or not
  bool moved = false;            // the program's directory is installed or takes no new files
};

// Whether the program directory is an installation's: SHARE\KIRVA is a directory beside it.
bool IsInstalledProgramDirectory(const std::string& program_directory);

// The program's directory, or the current one when it is an installed program's or new files
// cannot be made there.
WorkDirectory ChooseWorkDirectory();

// The name of a work file in the work directory.
std::string WorkFileName(const WorkDirectory& directory, std::string_view file_name);

}  // namespace kirva::conversion
