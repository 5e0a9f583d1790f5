/*
 * Both functions pass the date to WriteDateText and differ only in where the pattern comes from.
 */
#include "convert/conversion/steps/money_log_texts.h"

#include "common/date_text.h"

namespace kirva::conversion {

std::string ConverterDateText(const ConversionRun& run, std::int32_t date) {
  return WriteDateText(date, run.system_data.date_pattern);
}

std::string StepDateText(std::int32_t date) { return WriteDateText(date, "mm/dd/yyyy"); }

}  // namespace kirva::conversion
