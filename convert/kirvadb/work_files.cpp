/*
 * Lets new tables be built beside their target and put in place when done. WorkPathFor names the
 * work path after the target, a tag and the process ID; RemoveStaleWork reads that ID back to
 * sweep up what ended processes left; PutDirectoryInPlace renames the finished directory.
 */
#include "convert/kirvadb/work_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kirva::storage {
namespace {

namespace fs = std::filesystem;

// Signal 0 only probes. Only ESRCH counts as gone, so a process that may not be signalled (EPERM)
// keeps its work; nine digits always fit the conversion.
bool ProcessIsGone(const std::string& digits) {
  if (digits.empty() || digits.size() > 9) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  const pid_t pid = static_cast<pid_t>(std::stol(digits));
  return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

fs::path WorkPathFor(const fs::path& target, const std::string& tag) {
  return target.parent_path() / ("." + target.filename().string() + tag + std::to_string(::getpid()));
}

void RemoveStaleWork(const fs::path& target, const std::string& tag) {
  const std::string prefix = "." + target.filename().string() + tag;
  std::error_code error;
  fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!ProcessIsGone(name.substr(prefix.size()))) continue;
    std::error_code ignored;
    fs::remove_all(entry->path(), ignored);  // removes a link itself, not what it names
  }
}

bool PutDirectoryInPlace(const fs::path& fresh, const fs::path& target, std::string& error) {
  if (::rename(fresh.c_str(), target.c_str()) == 0) return true;
  if (errno != ENOTEMPTY && errno != EEXIST) {
    error = "cannot put the tables in place as " + target.string() + ": " + std::strerror(errno);
    return false;
  }
  // The two directories trade names in one step, so the target is never absent; the old tables are
  // then found under fresh.
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return true;
  error = "cannot put the tables in place as " + target.string() + ": " + std::strerror(errno);
  return false;
}

}  // namespace kirva::storage
