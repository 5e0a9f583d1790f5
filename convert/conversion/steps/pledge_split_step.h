// The split-pledge step: for every record of PlgSplit.Rec a second pledge is added with the
// overflow entries of a version-1 pledge of more than six funds. It copies member, date,
// member's last name and envelope number of the first pledge, takes the first ID above the first
// pledge's that no pledge has, and leaves its total to the pledge step. The file is read from
// its start and closed at the end; without the file the step does nothing.
#pragma once

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

void AddSplitPledges(ConversionRun& run);

}  // namespace kirva::conversion
