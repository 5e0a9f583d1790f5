// The deposit step "Modifying Deposit data into version 2 structures.": every deposit that was
// exported (it is the left-hand record of an "Exported Deposit" relation, whatever that
// relation's right-hand ID) is stored again, which renews its layout stamp and date of change.
#pragma once

#include <cstdint>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

void ModifyDeposits(ConversionRun& run);

// Whether a relation of type 116 "Exported Deposit" has this deposit on its left.
bool IsExportedDeposit(storage::DataSet& data_set, std::int32_t deposit_id);

}  // namespace kirva::conversion
