// What the file and change-directory dialogs list, read through platform/dos: the entries of a
// directory matching a wildcard (files), its subdirectories, and the drives of the drive table.
// DOS paths in code page 437; a directory path names a drive and ends without a backslash
// except at a root ("C:\", "C:\DATA").
#pragma once

#include <string>
#include <vector>

namespace textui {

struct ListedEntry {
  enum class Kind { kParent, kDirectory, kFile, kDrive };
  Kind kind;
  std::string name;   // "NAME.EXT", "SUB", "..", or "A:"
  uint32_t size = 0;
  uint16_t date = 0;  // DOS packed date and time of a file
  uint16_t time = 0;
};

// Joins a directory and a name ("C:\" + "X" = "C:\X", "C:\D" + "X" = "C:\D\X").
std::string JoinDosPath(const std::string& dir, const std::string& name);
// The parent of a directory ("C:\D\E" -> "C:\D", "C:\D" -> "C:\"); a root stays itself.
std::string ParentDosPath(const std::string& dir);
// True when the path names an existing directory (or the root of an existing drive).
bool IsDosDirectory(const std::string& path);
// "..", the subdirectories, then the matching files (each group sorted by name), then the
// drives. A directory that cannot be read lists only the parent and the drives.
std::vector<ListedEntry> ListForFileDialog(const std::string& dir, const std::string& wildcard);
// The subdirectories of a directory, sorted.
std::vector<std::string> SubDirectories(const std::string& dir);
// Letters of the drive table, with a colon ("A:", "C:").
std::vector<std::string> DriveNames();

}  // namespace textui
