#include "platform/dos/dos_system.h"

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

std::optional<std::string> DosPathOfHostPathIn(const State& state, std::string_view host_path) {
  char resolved[PATH_MAX];
  const std::string wanted(host_path);
  if (realpath(wanted.c_str(), resolved) == nullptr) return std::nullopt;
  const std::string full = resolved;
  std::optional<std::string> best;
  size_t best_length = 0;
  for (const auto& slot : state.drives) {
    if (!slot || IsFloppyKind(slot->assignment.kind) || slot->assignment.kind == DriveKind::kSubst) continue;
    char root_buffer[PATH_MAX];
    if (realpath(slot->assignment.path.c_str(), root_buffer) == nullptr) continue;
    const std::string root = root_buffer;
    const bool inside = root == "/" || full == root || full.starts_with(root + "/");
    if (!inside || (best && root.size() <= best_length)) continue;
    std::string dos = std::string(1, slot->assignment.letter) + ":";
    // Name by name, each as its directory shows it (its own name or its alias).
    size_t start = root == "/" ? 1 : root.size() + 1;
    std::string host_dir = root;
    bool visible = true;
    while (start < full.size()) {
      size_t end = full.find('/', start);
      if (end == std::string::npos) end = full.size();
      const std::string host_name = full.substr(start, end - start);
      const auto name = DosNameInHostDirectory(host_dir, host_name);
      if (!name) {
        visible = false;
        break;
      }
      dos += "\\" + *name;
      host_dir = host_dir == "/" ? "/" + host_name : host_dir + "/" + host_name;
      start = end + 1;
    }
    if (!visible) continue;
    if (dos.size() == 2) dos += "\\";
    best = dos;
    best_length = root.size();
  }
  return best;
}

}  // namespace detail

std::optional<std::string> DosPathOfHostPath(std::string_view host_path) {
  return detail::DosPathOfHostPathIn(detail::GetState(), host_path);
}

std::optional<std::string> HostPathOfDosPath(std::string_view dos_path) {
  const DosResult<detail::Resolved> resolved = detail::Resolve(dos_path);
  if (!resolved.ok()) return std::nullopt;
  return resolved.value.backend->HostPath(resolved.value.path);
}

std::string ProgramPath() {
  char exe[PATH_MAX];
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
    if (n <= 0) return kWriteFault;
    done += size_t(n);
  }
  return kOk;
}

}  // namespace dos
