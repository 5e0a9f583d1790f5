#include "platform/dos/dos_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "common/cp437.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/host_drive.h"

namespace dos {

DosVersion GetDosVersion() { return DosVersion{5, 0}; }

namespace detail {

namespace {

// The canonical root of a drive served by a host directory when it holds the canonical host
// path `full`; none for other drives.
std::optional<std::string> RootHolding(const DriveAssignment& assignment, const std::string& full) {
  if (IsFloppyKind(assignment.kind) || assignment.kind == DriveKind::kSubst) return std::nullopt;
  char root_buffer[PATH_MAX];
  if (realpath(assignment.path.c_str(), root_buffer) == nullptr) return std::nullopt;
  const std::string root = root_buffer;
  if (!(root == "/" || full == root || full.starts_with(root + "/"))) return std::nullopt;
  return root;
}

// `full` as a DOS path on drive `letter` served from `root` (RootHolding), name by name, each as
// its directory shows it (its own name or its alias); none when a name on the way is not seen,
// which then goes to `unseen`.
std::optional<std::string> DosPathUnder(char letter, const std::string& root, const std::string& full,
                                        std::string* unseen) {
  std::string dos = std::string(1, letter) + ":";
  std::string host_dir = root;
  for (size_t start = root == "/" ? 1 : root.size() + 1; start < full.size();) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string host_name = full.substr(start, end - start);
    const auto name = DosNameInHostDirectory(host_dir, host_name);
    if (!name) {
      if (unseen != nullptr) *unseen = host_name;
      return std::nullopt;
    }
    dos += "\\" + *name;
    host_dir = host_dir == "/" ? "/" + host_name : host_dir + "/" + host_name;
    start = end + 1;
  }
  if (dos.size() == 2) dos += "\\";
  return dos;
}

}  // namespace

std::optional<std::string> DosPathOfHostPathIn(const State& state, std::string_view host_path) {
  char resolved[PATH_MAX];
  const std::string wanted(host_path);
  if (realpath(wanted.c_str(), resolved) == nullptr) return std::nullopt;
  const std::string full = resolved;
  std::optional<std::string> best;
  size_t best_length = 0;
  for (const auto& slot : state.drives) {
    if (!slot) continue;
    const auto root = RootHolding(slot->assignment, full);
    if (!root || (best && root->size() <= best_length)) continue;
    auto dos = DosPathUnder(slot->assignment.letter, *root, full, nullptr);
    if (!dos) continue;
    best = std::move(dos);
    best_length = root->size();
  }
  return best;
}

}  // namespace detail

std::optional<std::string> DosPathOfHostPath(std::string_view host_path) {
  return detail::DosPathOfHostPathIn(detail::GetState(), host_path);
}

std::string WhyNoDosPath(std::string_view host_path) {
  const std::string text(host_path);
  if (DosPathOfHostPath(text)) return "";
  // The first name on the way that is missing or no directory.
  std::string walked;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      walked = text.substr(0, end);
      struct stat status{};
      if (stat(walked.c_str(), &status) != 0) return walked + ": no such file or directory";
      if (end < text.size() && !S_ISDIR(status.st_mode)) return walked + ": not a directory";
    }
    start = end + 1;
  }
  char resolved[PATH_MAX];
  if (realpath(text.c_str(), resolved) == nullptr) return text + ": no such file or directory";
  const std::string full = resolved;
  // The name on the way that the directory holding it does not show, under the drive that
  // holds the path.
  for (const auto& slot : detail::GetState().drives) {
    if (!slot) continue;
    const auto root = detail::RootHolding(slot->assignment, full);
    if (!root) continue;
    std::string host_name;
    if (!detail::DosPathUnder(slot->assignment.letter, *root, full, &host_name)) {
      return text + ": the name '" + host_name +
             "' on its way has no DOS name (it starts with a dot, or holds a control character, one of "
             "\"*+,:;<=>?[\\]| or a character outside code page 437)";
    }
  }
  return text + ": no drive of the drive table (KIRVA_DRIVES) holds it";
}

std::optional<std::string> HostPathOfDosPath(std::string_view dos_path) {
  const DosResult<detail::Resolved> resolved = detail::Resolve(dos_path);
  if (!resolved.ok()) return std::nullopt;
  return resolved.value.backend->HostPath(resolved.value.path);
}

std::string ProgramPath() {
  char exe[PATH_MAX];
  // readlink writes no end mark, hence the byte kept free for it.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  exe[n] = '\0';
  return DosPathOfHostPath(exe).value_or("");
}

std::optional<std::string> GetEnvironment(std::string_view name) {
  const std::string key(name);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace dos

namespace dos {

DosError WriteStandardOutput(std::string_view text) {
  const std::string host = kirva::Cp437ToUtf8(text);
  size_t done = 0;
  while (done < host.size()) {
    const ssize_t n = write(STDOUT_FILENO, host.data() + done, host.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin without progress.
    if (n <= 0) return kWriteFault;
    done += size_t(n);
  }
  return kOk;
}

}  // namespace dos
