// Names of the DOS files of a keyed record file. A base name is cut to 64 characters; the form
// "data;index" (blanks removed) names the index file apart from the data file and journal.
// The extension replaces the text after the dot of the last path component, or is appended.
#pragma once

#include <string>
#include <string_view>

namespace kirva {

// The name of a part: "DAT", "DIA", "SAV" and "MSG" beside the data name, "IDX" the index name.
std::string KfFileName(std::string_view name, std::string_view extension);

}  // namespace kirva
