// The salutation line of a household: the first person's title (or "Ms " / "Mr " by sex), then
// "& " and the second person's title (or "& Mrs " / "& Mr ") when there is a second person, then
// the first person's first and last name. Persons are version-2 member records; a second person
// is absent when its buffer is empty or holds ID 0.
#pragma once

#include <string>

#include "convert/storage/data_set/record_fields.h"

namespace kirva::conversion {

std::string Salutation(storage::ConstRecordBytes first, storage::ConstRecordBytes second);

}  // namespace kirva::conversion
