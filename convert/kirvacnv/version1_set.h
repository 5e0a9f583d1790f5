// The files of a version-1 data set as kirvacnv looks for them in the current directory: the
// four record files MEM_ADD, GRP_FND, ATT_REC and MEM_REL (.DAT needed, .IDX not), and the two
// chunk files USERSET.DAT and DATASET.DAT, with the screen lines of a set that is not complete.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion/version1/version1_layouts.h"

namespace kirva::conversion {

inline constexpr std::array<const char*, 4> kRecordFileNames = {v1::mem_add::kName, v1::grp_fnd::kName, v1::att_rec::kName,
                                                             v1::mem_rel::kName};
inline constexpr const char* kUserSetFile = "USERSET.DAT";
inline constexpr const char* kDataSetFile = "DATASET.DAT";

// True when DOS gives the entry's attributes and it is neither a directory nor a volume label;
// an empty name never exists.
bool DosFileExists(std::string_view name);

// The six files a conversion needs, in the order they are tested: the four record files' .DAT,
// then USERSET.DAT and DATASET.DAT. `directory` is "" (the current one) or ends in a backslash.
std::vector<std::string> NeededFiles(std::string_view directory = "");

// Whether every needed file is there (the test stops at the first missing one).
bool Version1SetPresent();

// "The version 1.xx data set is NOT complete." and the full list of the needed files.
std::vector<std::string> IncompleteSetLines();

}  // namespace kirva::conversion
