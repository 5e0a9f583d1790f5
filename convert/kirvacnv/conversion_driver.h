// The whole run of kirvacnv: the banner, the launch check, the presence of the version-1 set in
// the current directory, the removal of an old version-2 set, the opening of the new one with
// the error log and the pledge overflow file, the old system data, the four record files (each
// record to the converter of its kind), the split pledges, the renumbering, the reopening, the
// modification steps, and the end, which leaves the version-2 set as its four .DAT files.
// Every version-1 file the run consumes is moved into the run's keep directory (version1_keep.h).
// Every end of the run's own gives exit code 0.
#pragma once

#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace kirva::conversion {

// `arguments` are the command line's parameters (without the program's name).
int RunConversion(const std::vector<std::string>& arguments, screen::Screen& screen);

}  // namespace kirva::conversion
