// The meeting step "Modifying Meeting data into version 2 structures.": every meeting, in ID
// order, gets the name of its group (cut to 25 characters) and is written back; a meeting whose
// group is missing keeps an empty group name. No meetings at all is noted in the error log.
#pragma once

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

void ModifyMeetings(ConversionRun& run);

}  // namespace kirva::conversion
