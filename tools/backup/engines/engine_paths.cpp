/*
 * Applies DOS path rules to plain text and asks the DOS layer only for what the text cannot tell:
 * the full path, the current drive, and whether a directory or drive exists. No state is kept
 * here, but the drive letter of a path without one follows the current drive.
 */
#include "tools/backup/engines/engine_paths.h"

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "tools/backup/engines/drive_class.h"

namespace kirva::backup {

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool IsRelativeName(std::string_view name) {
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return false;
  return !(name.size() >= 2 && name[1] == ':');
}

std::string ExpandedPath(std::string_view path) {
  if (path.empty()) return "";
  const auto full = dos::FullPath(path);
  return full.ok() ? full.value : std::string(path);
}

std::string DirectoryWithBackslash(std::string path) {
  if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
  return path;
}

char DriveLetterOf(std::string_view path) {
  if (path.empty()) return 0;
  if (path.size() >= 2 && path[1] == ':') {
    const char c = path[0];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return dos::CurrentDrive();
}

bool StaysInside(std::string_view name) {
  // IsRelativeName looks for a colon only as the second character, so the search here also refuses
  // one further on, as in "AB:C".
  if (name.empty() || !IsRelativeName(name) || name.find(':') != std::string_view::npos) return false;
  int depth = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      // Checked at every part, not just at the end: "A\..\..\B" runs 1, 0, -1 and is refused,
      // although B would bring the depth back to 0.
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  // Depth 0 means the directory itself, as with "." or "A\..", and is refused too.
  return depth > 0;
}

std::string DirectoryPart(std::string_view path) {
  const size_t slash = path.find_last_of("\\:");
  return slash == std::string_view::npos ? "" : std::string(path.substr(0, slash + 1));
}

bool DirectoryExists(std::string_view path) {
  std::string directory(path);
  // The length test keeps "C:\" whole, so that it is still seen as a root below.
  if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  const bool root = (directory.size() == 2 || (directory.size() == 3 && directory[2] == '\\')) && directory[1] == ':';
  if (root) return DriveExists(directory[0]);
  const auto attributes = dos::GetFileAttributes(directory);
  return attributes.ok() && (attributes.value & dos::kAttrDirectory) != 0;
}

}  // namespace kirva::backup
