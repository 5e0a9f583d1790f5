/*
 * Capitalises text byte by byte, shifting a to z onto A to Z, so "sECRET" becomes "SECRET".
 */
#include "tools/shell/case_map.h"

namespace kirva::shell {

char UpperCaseChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 'a' + 'A');
  return c;
}

std::string UpperCaseText(std::string text) {
  for (char& c : text) c = UpperCaseChar(c);
  return text;
}

}  // namespace kirva::shell
