// The upper-case rule of the converter's keys and names: a-z become A-Z, and of the code page 437
// characters 128 to 167 the accented small letters become their capitals or plain letters (for
// example 129 ü -> 154 Ü, 131 â -> 65 A, 166 ª -> 65 A); every other byte stays as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kirva {

uint8_t UpperCaseChar(uint8_t c);
std::string UpperCase(std::string_view text);

}  // namespace kirva
