// Reading the scheme in use from the colour file KIRVACLR.DAT (see colour_file_format.h).
// The file is opened for reading and writing, as the program's default file mode does, so a
// read-only file cannot be used; every failure (no file, wrong size, scheme number outside
// 1..10, a failed read) gives no value and no message: the standard colours stay.
#pragma once

#include <optional>
#include <string>

#include "tools/shell/colour_scheme.h"

namespace kirva::shell {

std::optional<ColourScheme> ReadColourFile(const std::string& dos_path);

}  // namespace kirva::shell
