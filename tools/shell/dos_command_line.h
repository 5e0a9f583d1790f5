// The command line of "Run DOS Program": a line of nothing but characters of code 32 or less
// runs nothing; any other line goes to the command interpreter exactly as typed (the DOS layer
// puts it right after "/C", no blank inserted, nothing trimmed).
#pragma once

#include <string>

namespace kirva::shell {

bool IsBlankCommandLine(const std::string& line);

}  // namespace kirva::shell
