/*
 * Splits path text into a drive, a root flag and normalized names, then lays such names over a
 * directory. `ParseDosPath` consults no current directory, so a relative result may still begin
 * with "..", which `ApplyRelative` works off against its base. `ApplyRelative` ignores the drive
 * and the root flag: the caller picks the base that fits them.
 */
#include "platform/dos/dos_path.h"

#include "platform/dos/dos_name.h"

namespace dos {

std::string DosPath::ToString() const {
  if (names.empty()) return "\\";
  std::string out;
  for (const std::string& name : names) out += "\\" + name;
  return out;
}

DosPath DosPath::Parent() const {
  DosPath parent = *this;
  if (!parent.names.empty()) parent.names.pop_back();
  // The spelling belongs to the last name, which is now another one.
  parent.spelling.clear();
  return parent;
}

DosPath DosPath::Child(std::string_view name) const {
  DosPath child = *this;
  child.names.emplace_back(name);
  child.spelling.clear();
  return child;
}

std::optional<ParsedPath> ParseDosPath(std::string_view text, bool wildcards_in_last) {
  ParsedPath parsed;
  if (text.size() >= 2 && text[1] == ':') {
    const char c = text[0];
    if (c >= 'a' && c <= 'z') {
      parsed.drive = char(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      parsed.drive = c;
    } else {
      return std::nullopt;
    }
    text.remove_prefix(2);
  }
  parsed.absolute = !text.empty() && (text[0] == '\\' || text[0] == '/');
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The end of the text closes the last piece like a separator; empty pieces are dropped, so
    // "DIR\\FILE\" gives DIR and FILE.
    if (i == text.size() || text[i] == '\\' || text[i] == '/') {
      if (i > start) parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      // A relative path keeps the climbs it cannot cancel: "A\..\..\B" drops A on the first "..",
      // stores the second and ends as "..", B.
      if (parsed.absolute) {
        if (!parsed.names.empty()) parsed.names.pop_back();
      } else if (!parsed.names.empty() && parsed.names.back() != "..") {
        parsed.names.pop_back();
      } else {
        parsed.names.emplace_back("..");
      }
      continue;
    }
    // Counts the pieces as written, "." included: in "*.*\." the pattern is not last and fails.
    const bool last = i + 1 == parts.size();
    const auto name = NormalizeDosName(part, wildcards_in_last && last);
    if (!name) return std::nullopt;
    parsed.names.push_back(*name);
    // Kept only when the spelling is the whole name in another case, never a longer name cut.
    if (last && name->size() == part.size()) parsed.last_spelling = std::string(part);
  }
  return parsed;
}

DosPath ApplyRelative(const DosPath& base, const std::vector<std::string>& relative) {
  DosPath out = base;
  for (const std::string& name : relative) {
    if (name == "..") {
      if (!out.names.empty()) out.names.pop_back();
    } else {
      out.names.push_back(name);
    }
  }
  return out;
}

DosPath ApplyRelative(const DosPath& base, const ParsedPath& parsed) {
  DosPath out = ApplyRelative(base, parsed.names);
  if (!parsed.names.empty() && parsed.names.back() != "..") out.spelling = parsed.last_spelling;
  return out;
}

}  // namespace dos
