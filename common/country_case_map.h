// The country case map of code page 437: the upper-casing of characters 128 and up that DOS
// reports for the current country, used where the tools compare texts without regard to case
// (the access password). Small accented letters 128..165 map to their capitals or plain letters;
// every other character, including 166 and 167, stays. ASCII letters are upper-cased as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kirva {

uint8_t CountryUpperCase(uint8_t c);
std::string CountryUpperCase(std::string_view text);

}  // namespace kirva
