/*
 * Decides whether a typed command line holds anything to run.
 */
#include "tools/shell/dos_command_line.h"

namespace kirva::shell {

bool IsBlankCommandLine(const std::string& line) {
  for (char c : line) {
    // Without the cast, codes above 127 would compare as negative where char is signed.
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

}  // namespace kirva::shell
