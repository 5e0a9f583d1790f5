// One line that tells the user which record the error log means: the names of a member, the
// first address line, city and postal code of an address, the date and place of a meeting, the
// name of a group or fund, the envelope number and date of a contribution or pledge, the date of
// a deposit or attendance record. Dates are written "mm/dd/yyyy". Other types give "".
#pragma once

#include <string>

#include "convert/storage/data_set/record_fields.h"

namespace kirva::conversion {

std::string DescribeRecord(storage::ConstRecordBytes record, int type);

}  // namespace kirva::conversion
