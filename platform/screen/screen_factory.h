// The program's screen on standard output: the terminal form when standard output is a
// terminal, else the plain-text form. A failed write to it calls `on_failure` with the run-time's
// I/O error code (kScreenWriteErrorCode); without a handler the program stops with that code as
// its exit code. Writes to a closed pipe fail as writes (SIGPIPE is ignored from then on).
#pragma once

#include <memory>

#include "platform/screen/screen.h"
#include "platform/screen/screen_output.h"

namespace kirva::screen {

std::unique_ptr<Screen> MakeStandardOutputScreen(WriteFailureHandler on_failure = {});
// The same choice for any descriptor.
std::unique_ptr<Screen> MakeScreenFor(int fd, WriteFailureHandler on_failure = {});

}  // namespace kirva::screen
