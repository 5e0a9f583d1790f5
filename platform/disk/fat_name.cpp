/*
 * Converts between path text and the fixed 11-byte form of directory entries. Fill does the shared
 * work for names and patterns, and its wild flag decides whether '?' and '*' are accepted.
 * Matching then compares two such arrays position by position.
 */
#include "platform/disk/fat_name.h"

#include <cstring>

namespace kirva::disk {
namespace {

// The first test also keeps a zero byte from strchr, which would match it with the string's
// terminator. The dot is in the list, so "a.b.c" fails: its base is "a.b".
bool IsNameChar(unsigned char c) {
  if (c < 0x21 || c == 0x7F) return false;
  return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits at the last dot; fills `out` with upper-cased parts, `wild` allowing '?' and '*'.
bool Fill(std::string_view text, bool wild, ShortName& out) {
  out.fill(' ');
  const size_t dot = text.rfind('.');
  std::string_view base = dot == std::string_view::npos ? text : text.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // ".txt" is no name, but as a pattern it leaves the base blank.
  if (base.empty() && !wild) return false;
  auto part = [&](std::string_view src, size_t at, size_t width) {
    size_t n = 0;
    for (char ch : src) {
      const auto c = static_cast<unsigned char>(ch);
      if (wild && c == '*') {
        while (n < width) out[at + n++] = '?';
        return true;
      }
      if (!(IsNameChar(c) || (wild && c == '?'))) return false;
      // Characters beyond the width are dropped, but only after the check above, so a bad one
      // still fails the name.
      if (n < width) out[at + n++] = Upper(ch);
    }
    return true;
  };
  return part(base, 0, 8) && part(ext, 8, 3);
}

}  // namespace

std::optional<ShortName> ToShortName(std::string_view component) {
  ShortName n;
  n.fill(' ');
  if (component == "." || component == "..") {
    for (size_t i = 0; i < component.size(); ++i) n[i] = '.';
    return n;
  }
  if (!Fill(component, false, n)) return std::nullopt;
  if (static_cast<unsigned char>(n[0]) == 0xE5) n[0] = 0x05;  // E5h marks deleted entries
  return n;
}

std::optional<ShortName> ToPattern(std::string_view pattern) {
  ShortName n;
  if (pattern == "." || pattern == "..") return ToShortName(pattern);
  if (!Fill(pattern, true, n)) return std::nullopt;
  if (static_cast<unsigned char>(n[0]) == 0xE5) n[0] = 0x05;
  return n;
}

bool MatchesPattern(const ShortName& pattern, const ShortName& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    // '?' matches padding too, so "KIRVA?.BAK" finds KIRVA.BAK. The pattern "*" leaves the
    // extension blank and matches only names without one.
    if (pattern[i] != '?' && Upper(pattern[i]) != Upper(name[i])) return false;
  }
  return true;
}

std::string ShortNameText(const ShortName& name) {
  std::string base(name.data(), 8);
  std::string ext(name.data() + 8, 3);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  // Undoes the 05h replacement made by ToShortName.
  if (!base.empty() && static_cast<unsigned char>(base[0]) == 0x05) base[0] = static_cast<char>(0xE5);
  return ext.empty() ? base : base + "." + ext;
}

ShortName ShortNameFrom(const char* bytes) {
  ShortName n;
  std::memcpy(n.data(), bytes, n.size());
  return n;
}

}  // namespace kirva::disk
