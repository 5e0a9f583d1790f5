/*
 * Brings names to the 8.3 form and matches them against wildcard patterns by comparing two fixed
 * 11-character fields.
 */
#include "platform/dos/dos_name.h"

#include <array>

#include "common/country_case_map.h"

namespace dos {

namespace {

// Takes an unsigned char so that bytes from 0x80 up, the accented letters, are not taken for
// control characters.
bool IsForbidden(unsigned char c, bool wildcards) {
  if (c <= ' ') return true;
  if (c == '*' || c == '?') return !wildcards;
  constexpr std::string_view kForbidden = "\"+,/:;<=>[\\]|";
  return kForbidden.find(char(c)) != std::string_view::npos;
}

// The 11-character directory-entry form; '*' becomes '?' up to the end of its part.
std::array<char, 11> EntryForm(std::string_view name) {
  std::array<char, 11> form;
  form.fill(' ');
  // Handled apart because splitting at the dot would leave these two with an empty base.
  if (name == "." || name == "..") {
    for (size_t i = 0; i < name.size(); ++i) form[i] = '.';
    return form;
  }
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  const auto fill = [&form](std::string_view part, size_t start, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) form[start + k] = '?';
        return;
      }
      form[start + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return form;
}

}  // namespace

std::optional<std::string> NormalizeDosName(std::string_view name, bool wildcards) {
  // A trailing dot only says "no extension".
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  const size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
  // Checked before the cut below, so a forbidden character past the eighth place still refuses the
  // name.
  for (const char c : name) {
    if (c != '.' && IsForbidden(static_cast<unsigned char>(c), wildcards)) return std::nullopt;
  }
  // Longer parts are cut, not refused: "report_2024.text" becomes "REPORT_2.TEX".
  base = base.substr(0, 8);
  ext = ext.substr(0, 3);
  std::string out = kirva::CountryUpperCase(base);
  if (!ext.empty()) out += "." + kirva::CountryUpperCase(ext);
  return out;
}

bool HasWildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  const auto n = EntryForm(name);
  const auto p = EntryForm(pattern);
  for (size_t i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

}  // namespace dos
