/*
 * Turns DOS directory searches into name lists for the dialogs, together with the path handling
 * those searches need. The file dialog's listing joins a subdirectory search, a second search with
 * the caller's wildcard and the drive table, so the wildcard narrows the files but not the
 * directories. A failed search adds no entries and is not reported to the caller. Nothing is kept
 * between calls.
 */
#include "platform/textui/directory_listing.h"

#include <algorithm>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/drive_table.h"

namespace textui {

std::string JoinDosPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  char last = dir.back();
  return (last == '\\' || last == ':') ? dir + name : dir + "\\" + name;
}

// Cuts at the last backslash. In "C:\D\E" that is index 4, which leaves "C:\D"; at index 2 or
// below the first three characters stay, so a root keeps its backslash. A path without a backslash
// comes back unchanged.
std::string ParentDosPath(const std::string& dir) {
  size_t slash = dir.find_last_of('\\');
  if (slash == std::string::npos) return dir;
  if (slash <= 2) return dir.substr(0, 3);  // "C:\"
  return dir.substr(0, slash);
}

bool IsDosDirectory(const std::string& path) {
  auto full = dos::FullPath(path);
  if (!full.ok()) return false;
  const std::string& f = full.value;
  // A root such as "C:\" is settled by its drive letter alone, without a search.
  if (f.size() == 3 && f[1] == ':') return dos::DriveExists(f[0]);
  auto found = dos::FindAll(f, dos::kAttrDirectory | dos::kAttrHidden | dos::kAttrSystem);
  if (!found.ok()) return false;
  for (const auto& e : found.value)
    if (e.attributes & dos::kAttrDirectory) return true;
  return false;
}

std::vector<std::string> SubDirectories(const std::string& dir) {
  std::vector<std::string> dirs;
  auto found = dos::FindAll(JoinDosPath(dir, "*.*"), dos::kAttrDirectory);
  if (!found.ok()) return dirs;
  for (const auto& e : found.value)
    if ((e.attributes & dos::kAttrDirectory) && e.name != "." && e.name != "..") dirs.push_back(e.name);
  std::sort(dirs.begin(), dirs.end());
  return dirs;
}

std::vector<std::string> DriveNames() {
  std::vector<std::string> names;
  for (const auto& assignment : dos::DriveTable()) names.push_back(std::string(1, assignment.letter) + ":");
  return names;
}

std::vector<ListedEntry> ListForFileDialog(const std::string& dir, const std::string& wildcard) {
  std::vector<ListedEntry> out;
  bool root = dir.size() <= 3;
  if (!root) out.push_back({ListedEntry::Kind::kParent, "..", 0, 0, 0});
  for (const std::string& d : SubDirectories(dir)) out.push_back({ListedEntry::Kind::kDirectory, d, 0, 0, 0});
  auto found = dos::FindAll(JoinDosPath(dir, wildcard), dos::kAttrReadOnly | dos::kAttrArchive);
  if (found.ok()) {
    std::vector<ListedEntry> files;
    for (const auto& e : found.value) {
      if (e.attributes & (dos::kAttrDirectory | dos::kAttrVolumeLabel)) continue;
      files.push_back({ListedEntry::Kind::kFile, e.name, e.size, e.stamp.date, e.stamp.time});
    }
    // Sorted on their own before being appended, so the files stay below ".." and the
    // subdirectories.
    std::sort(files.begin(), files.end(), [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
    out.insert(out.end(), files.begin(), files.end());
  }
  for (const std::string& d : DriveNames()) out.push_back({ListedEntry::Kind::kDrive, d, 0, 0, 0});
  return out;
}

}  // namespace textui
