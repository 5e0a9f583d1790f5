// Running the command interpreter, as the DOS command and the DOS shell tools do. With COMSPEC
// set (a host program) the interpreter is that program with the command tail "/C" followed by
// the line as one argument; without it the user's shell (SHELL, else /bin/sh) with "-c" and the
// line. The shell form of a run has no tail. Both block until the child ends; the child works in
// the host directory of the current DOS directory where there is one. The hooks run just before
// and just after the child, so the screen layer can hand the terminal over and take it back.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dos/dos_error.h"

namespace dos {

struct ChildProcessHooks {
  std::function<void()> before;
  std::function<void()> after;
};
void SetChildProcessHooks(ChildProcessHooks hooks);

// `line` in code page 437, passed exactly as given (not trimmed). Returns the child's exit code;
// kFileNotFound when the interpreter could not be started (the hooks still ran).
DosResult<int> RunCommandLine(std::string_view line);
// The interpreter for interactive use, until the user leaves it.
DosResult<int> RunInteractiveShell();

}  // namespace dos
