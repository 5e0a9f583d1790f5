// Texts of the money records as the error log writes them: dates in the converters' failure
// lines use the data set's own date pattern, dates in the modification steps "mm/dd/yyyy".
#pragma once

#include <cstdint>
#include <string>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// A date of a record that could not be converted, in the data set's date pattern.
std::string ConverterDateText(const ConversionRun& run, std::int32_t date);
// A date in the lines of the modification steps.
std::string StepDateText(std::int32_t date);

}  // namespace kirva::conversion
