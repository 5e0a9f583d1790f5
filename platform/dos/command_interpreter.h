// Running the command interpreter, as the DOS command and the DOS shell tools do. The
// interpreter is the program named by COMSPEC, else the user's shell (SHELL, else /bin/sh). A
// host shell (sh, bash, dash, zsh and the like, or any program listed in /etc/shells) runs a
// line as "-c" and the line; any other program gets the DOS tail "/C" followed by the line as
// one argument. The shell form of a run has no tail; a host shell started that way also knows
// EXIT (bash, fish and the shells that read ENV), which ends it as exit does. Both block until
// the child ends; the child works in the host directory of the current DOS directory where
// there is one. The hooks run just before and just after the child, so the screen layer can
// hand the terminal over and take it back.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/dos_error.h"

namespace dos {

struct ChildProcessHooks {
  std::function<void()> before;
  std::function<void()> after;
};
void SetChildProcessHooks(ChildProcessHooks hooks);

// True when the program takes a command line as "-c" and the line (a host shell).
bool TakesDashC(const std::string& program);

// `line` in code page 437, passed exactly as given (not trimmed). Returns the child's exit code;
// kFileNotFound when the interpreter could not be started (the hooks still ran).
DosResult<int> RunCommandLine(std::string_view line);
// The interpreter for interactive use, until the user leaves it.
DosResult<int> RunInteractiveShell();

}  // namespace dos
