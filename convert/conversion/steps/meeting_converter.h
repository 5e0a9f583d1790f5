// The converter of version-1 meetings (MEM_ADD kind 3): the meeting's notes (at most 530 bytes
// kept) become a Note record as they are, and the meeting is stored with the version-1 ID and
// its group's ID; the group's name is filled in later by the meeting step.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// Returns whether it took the record (false for a record that is not live).
bool ConvertMeeting(ConversionRun& run, std::span<const std::uint8_t> record);

}  // namespace kirva::conversion
