// The country information DOS gives for code page 437: the case-map routine that upper-cases
// characters 128 and up (the small accented letters 128..165 to their capitals or plain
// letters). Characters below 128 are left to the caller, as DOS does.
#pragma once

#include <cstdint>

namespace dos {

uint8_t CountryCaseMap(uint8_t c);

}  // namespace dos
