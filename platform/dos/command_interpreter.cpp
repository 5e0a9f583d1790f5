#include "platform/dos/command_interpreter.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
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

// The process environment with `extra` ("NAME=value") put in place of variables of those names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.compare(0, name.size(), name) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Runs argv with the current DOS directory as the working directory, in the process
// environment with `extra_environment` added.
DosResult<int> Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_environment = {}) {
  std::vector<char*> argv = Pointers(args);
  const std::vector<std::string> env_texts = EnvironmentWith(extra_environment);
  std::vector<char*> envp = Pointers(env_texts);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const auto directory = CurrentHostDirectory();
  if (directory) posix_spawn_file_actions_addchdir_np(&actions, directory->c_str());
  if (Hooks().before) Hooks().before();
  pid_t child = -1;
  const int rc = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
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

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ListedInEtcShells(const std::string& program) {
  std::ifstream shells("/etc/shells");
  std::string line;
  while (std::getline(shells, line))
    if (line == program) return true;
  return false;
}

// The configured interpreter: COMSPEC when it is set, else the user's shell.
std::string Interpreter() {
  const char* comspec = std::getenv("COMSPEC");
  return comspec != nullptr && *comspec != '\0' ? comspec : UserShell();
}

// A file of shell commands that lives as long as the interactive shell that reads it at start.
class StartupFile {
 public:
  explicit StartupFile(const std::string& text) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kirva-shell-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    path_ = pattern;
    if (!written) path_.clear();
  }
  ~StartupFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  StartupFile(const StartupFile&) = delete;
  StartupFile& operator=(const StartupFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// EXIT, as the DOS prompt tells the user to type, ends the shell as exit does.
constexpr char kExitInCapitals[] = "EXIT() { exit \"$@\"; }\n";

}  // namespace

void SetChildProcessHooks(ChildProcessHooks hooks) { Hooks() = std::move(hooks); }

bool TakesDashC(const std::string& program) {
  static const char* const kShells[] = {"sh", "bash", "dash", "ash", "ksh", "ksh93", "mksh", "oksh", "pdksh",
                                        "posh", "yash", "zsh", "fish", "csh", "tcsh"};
  const std::string name = BaseName(program);
  for (const char* shell : kShells)
    if (name == shell) return true;
  return ListedInEtcShells(program);
}

DosResult<int> RunCommandLine(std::string_view line) {
  const std::string host_line = kirva::Cp437ToUtf8(line);
  const std::string interpreter = Interpreter();
  if (TakesDashC(interpreter)) return Spawn({interpreter, "-c", host_line});
  return Spawn({interpreter, "/C" + host_line});
}

DosResult<int> RunInteractiveShell() {
  const std::string interpreter = Interpreter();
  if (!TakesDashC(interpreter)) return Spawn({interpreter});
  const std::string name = BaseName(interpreter);
  if (name == "fish") return Spawn({interpreter, "-C", "function EXIT; exit $argv; end"});
  if (name == "bash") {
    // bash reads its start-up file from --rcfile in place of ~/.bashrc, so that one is read first.
    StartupFile rc(std::string("if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n") + kExitInCapitals);
    if (rc.Path().empty()) return Spawn({interpreter});
    return Spawn({interpreter, "--rcfile", rc.Path()});
  }
  // POSIX shells read the file named by ENV when they start interactively; the user's own
  // ENV file is read from it.
  StartupFile env(std::string("if [ -n \"${KIRVA_USER_ENV:-}\" ]; then . \"$KIRVA_USER_ENV\"; fi\n") +
                  kExitInCapitals);
  if (env.Path().empty()) return Spawn({interpreter});
  const char* user_env = std::getenv("ENV");
  return Spawn({interpreter}, {"ENV=" + env.Path(), std::string("KIRVA_USER_ENV=") + (user_env != nullptr ? user_env : "")});
}

}  // namespace dos
