#include "common/country_case_map.h"

#include "common/upper_case.h"

namespace kirva {

// The country map agrees with the converter's rule except that it ends at 165: the ordinal
// indicators 166 and 167 have no capitals in this map.
uint8_t CountryUpperCase(uint8_t c) {
  if (c >= 166 && c <= 167) return c;
  return UpperCaseChar(c);
}

std::string CountryUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(CountryUpperCase(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace kirva
