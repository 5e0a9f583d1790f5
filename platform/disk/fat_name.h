// 8.3 names as directory entries hold them: 11 bytes, name and extension padded with spaces,
// letters upper-cased. Patterns are the same 11 bytes where '?' matches any character ('*'
// in a text pattern fills the rest of its part with '?').
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kirva::disk {

using ShortName = std::array<char, 11>;

// The entry name of one path component ("readme.txt" -> "README  TXT"). Over-long parts are
// cut to 8 and 3 characters as DOS does; nullopt for empty names, wildcards or characters a
// name cannot hold. "." and ".." give the names of the two special entries.
std::optional<ShortName> ToShortName(std::string_view component);
// A search pattern ("*.*", "KIRVA?.BAK"); nullopt when it cannot match any name.
std::optional<ShortName> ToPattern(std::string_view pattern);
bool MatchesPattern(const ShortName& pattern, const ShortName& name);
// "README  TXT" -> "README.TXT"; "KV BACKUP  " -> "KV BACKU.P" (labels read as DOS lists them).
std::string ShortNameText(const ShortName& name);
ShortName ShortNameFrom(const char* bytes);

}  // namespace kirva::disk
