/*
 * Upper-cases characters from 128 up and returns lower ones unchanged.
 */
#include "platform/dos/dos_country.h"

#include "common/country_case_map.h"

namespace dos {

uint8_t CountryCaseMap(uint8_t c) { return c < 128 ? c : kirva::CountryUpperCase(c); }

}  // namespace dos
