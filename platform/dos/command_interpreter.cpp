#include "platform/dos/command_interpreter.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_state.h"

extern char** environ;

namespace dos {

namespace {

ChildProcessHooks& Hooks() {
  static ChildProcessHooks hooks;
  return hooks;
}

std::optional<std::string> CurrentHostDirectory() {
  const auto resolved = detail::ResolveDrive(0);
  if (!resolved.ok()) return std::nullopt;
  return resolved.value.backend->HostPath(resolved.value.path);
}

// Runs argv with the current DOS directory as the working directory.
DosResult<int> Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const auto directory = CurrentHostDirectory();
  if (directory) posix_spawn_file_actions_addchdir_np(&actions, directory->c_str());
  if (Hooks().before) Hooks().before();
  pid_t child = -1;
  const int rc = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc == 0) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (Hooks().after) Hooks().after();
  if (rc != 0) return Fail<int>(kFileNotFound);
  // A child the shell could not find ends with 127; that is its own exit code, not ours.
  return DosResult<int>{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), kOk};
}

std::string UserShell() {
  const char* shell = std::getenv("SHELL");
  return shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
}

}  // namespace

void SetChildProcessHooks(ChildProcessHooks hooks) { Hooks() = std::move(hooks); }

DosResult<int> RunCommandLine(std::string_view line) {
  const std::string host_line = kirva::Cp437ToUtf8(line);
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && *comspec != '\0') return Spawn({comspec, "/C" + host_line});
  return Spawn({UserShell(), "-c", host_line});
}

DosResult<int> RunInteractiveShell() {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && *comspec != '\0') return Spawn({comspec});
  return Spawn({UserShell()});
}

}  // namespace dos
