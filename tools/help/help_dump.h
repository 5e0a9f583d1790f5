// Text listing of a help file: where its help data starts, its index, and every topic with its
// paragraphs (split at their line ends, cross references marked as {words:TOPIC}) and its cross
// references. Characters above 127 are shown as UTF-8; control bytes and 255 as \xNN.
#pragma once

#include <string>

#include "tools/help/help_file.h"

namespace kirva::help {

std::string DumpHelpFile(HelpFile& file);

}  // namespace kirva::help
