// Builds the version-2 Default records of the settings (IDs 1 to 8, 10, 11 to 20 and 100) from
// the version-1 settings areas, byte for byte, together with what the later steps keep: the date
// pattern, the user date names and the "unknown" code of each code list. Nothing is stored here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "convert/conversion/steps/conversion_run.h"
#include "convert/conversion/steps/old_system_data_reading.h"

namespace kirva::conversion {

struct DefaultRecordInputs {
  std::int32_t change_date = -1;  // the header's date of change (the conversion date)
  std::int32_t today = -1;        // Default 1's date
  std::int32_t now = 0;           // Default 1's time, seconds since midnight
  std::string general_password;   // entry 1 of the access list when there is an access password
};

struct BuiltDefaults {
  std::map<std::int32_t, std::vector<std::uint8_t>> records;  // by ID, each of its full length
  KeptSystemData kept;
  bool attendance_codes_replaced = false;  // a code outside blank, 0-9, A-Z became "Z"
};

// Every record is built as stored (header of a new Default record with its ID and the change
// date); the eleven passwords of Default 100 are already scrambled.
BuiltDefaults BuildDefaultRecords(const VersionOneSettings& settings, const DefaultRecordInputs& inputs);

// The two error-log lines written when attendance codes were replaced.
inline constexpr std::string_view kAttendanceCodesModified1 =
    "Attendance abbreviation codes were modified on the General defaults screen. ";
inline constexpr std::string_view kAttendanceCodesModified2 =
    " You may wish to change the abbreviation codes before entering new attendance information.";

}  // namespace kirva::conversion
