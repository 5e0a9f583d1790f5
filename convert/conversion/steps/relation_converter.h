// The converter of version-1 relations (MEM_REL kind 1): every relation is added as it is (type,
// left ID, right ID). Relations have no ID of their own, so they are counted but never entered
// in the ID table; the renumbering corrects their IDs afterwards.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// Returns whether it took the record (false for a record that is not live).
bool ConvertRelation(ConversionRun& run, std::span<const std::uint8_t> record);

}  // namespace kirva::conversion
