// The converter of version-1 addresses (MEM_ADD kind 2): the address is stored as a version-2
// address with the version-1 ID. Its two lines hold 40 characters where version 1 held 58; an
// address that loses characters is written to the error log in full, so the user can mend it.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// Returns whether it took the record (false for a record that is not live).
bool ConvertAddress(ConversionRun& run, std::span<const std::uint8_t> record);

}  // namespace kirva::conversion
