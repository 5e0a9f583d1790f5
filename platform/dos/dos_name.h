// DOS file names: at most eight characters, optionally a dot and at most three more, upper-cased
// by the country case map. `NormalizeDosName` turns a name as typed into that form (cutting a
// longer name to 8.3 as DOS does) or fails for a name DOS cannot hold. `MatchesDosPattern`
// compares a name with a search pattern the way DOS does: both are laid out as 8 + 3 characters,
// '*' fills the rest of its part with '?', and '?' matches any character or the padding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dos {

// `name` in code page 437. Fails for an empty base name, a control character, a blank, more
// than one dot, or one of "+,/:;<=>[\]| (and * ? unless `wildcards`).
std::optional<std::string> NormalizeDosName(std::string_view name, bool wildcards = false);

// True when `pattern` holds '*' or '?'.
bool HasWildcards(std::string_view pattern);

// `name` and `pattern` already normalized; "." and ".." match as names without an extension.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

}  // namespace dos
