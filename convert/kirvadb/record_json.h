// A version-2 record as a JSON object: its header (type name, ID, kind, stamp, date of change)
// and every field of its type decoded: texts as UTF-8, dates as ISO dates ("1993-06-15") or
// null, money as numbers, repeated groups as arrays (only the entries in use where the record
// counts them). Note texts are unscrambled. Default records carry the fields the layer knows
// (the counters of ID 1) and their other bytes as hex.
#pragma once

#include <nlohmann/json.hpp>

#include "convert/storage/data_set/record_fields.h"

namespace kirva::storage {

nlohmann::ordered_json RecordToJson(ConstRecordBytes record, int type);

// An ISO date for a day number, or null for -1 and anything outside the calendar.
nlohmann::ordered_json DateToJson(std::int32_t day_number);

}  // namespace kirva::storage
