// Text listing of a help file: where its help data starts, its index, and every topic with its
// paragraphs (split at their line ends, cross references marked as {words:TOPIC}) and its cross
// references. Characters above 127 are shown as UTF-8; control bytes and 255 as \xNN. A topic
// that cannot be read is listed as unreadable and counted, so a caller can fail on it.
#pragma once

#include <string>

#include "tools/help/help_file.h"

namespace kirva::help {

struct HelpFileListing {
  std::string text;
  int unreadable_topics = 0;
};

HelpFileListing DumpHelpFile(HelpFile& file);

}  // namespace kirva::help
