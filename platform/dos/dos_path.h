// DOS paths: drive letter, directories and an 8.3 name, as in C:\DATA\KIRVA_1.DAT.
// `ParseDosPath` splits a text into a drive letter (0 when none is given), whether it starts at
// the root, and normalized names: "." dropped, ".." going one level up but never above the root
// (as DOS does), names upper-cased and cut to 8.3. '/' counts as '\'. A name DOS cannot hold
// (control characters, "*?" outside a search pattern, two dots, ...) makes the parse fail. The
// last name is also kept as the program spelled it when that spelling is already a whole 8.3
// name, so that a host directory can create a new entry with the program's own case
// ("Errors.Log"); lookups never depend on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A path from the root of one drive: the names of the directories and the last entry.
struct DosPath {
  std::vector<std::string> names;
  // The last name as the program spelled it (its case), or empty; not part of the path's value.
  std::string spelling{};
  bool is_root() const { return names.empty(); }
  // "\DIR\FILE.EXT"; the root is "\".
  std::string ToString() const;
  DosPath Parent() const;
  DosPath Child(std::string_view name) const;
  friend bool operator==(const DosPath& a, const DosPath& b) { return a.names == b.names; }
};

struct ParsedPath {
  char drive = 0;         // upper-case letter, or 0 when the text gives none
  bool absolute = false;  // starts at the drive's root
  std::vector<std::string> names;  // with ".." still in place when not absolute
  std::string last_spelling;       // the last name as written, when it is one 8.3 name already
};

// Fails when the text holds a name DOS cannot hold. With `wildcards_in_last` the last name may
// hold '*' and '?' (a search pattern).
std::optional<ParsedPath> ParseDosPath(std::string_view text, bool wildcards_in_last = false);

// `relative` applied to the directory `base`: ".." climbs, never above the root.
DosPath ApplyRelative(const DosPath& base, const std::vector<std::string>& relative);
// The same for a parsed path, keeping the spelling of its last name.
DosPath ApplyRelative(const DosPath& base, const ParsedPath& parsed);

}  // namespace dos
