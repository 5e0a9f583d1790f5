// Date and time texts written and read through a pattern such as "mm/dd/yyyy", "dd/mm/yyyy",
// "mm/dd/yy" or "hh:mm:ss". In a date pattern "dd", "mm", "yyyy" and "yy" are fields and every
// other character is copied; in a time pattern "hh", "mm" and "ss". Reading takes the three
// numbers of the text in the pattern's field order, whatever punctuation or blanks separate them
// (a letter makes the text no date); a year of one or two digits is 19yy. A text that is not a valid date between 1600 and 3999 reads as kNoDate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kirva {

// kNoDate for an empty text, a text that is not three numbers, or a date that is not valid.
int32_t ReadDateText(std::string_view text, std::string_view pattern);
// Two-digit fields keep their leading zeros; "yy" is the year mod 100. kNoDate gives "".
std::string WriteDateText(int32_t day_number, std::string_view pattern);
// "hh" 24-hour, "mm" minutes, "ss" seconds, each two digits. kNoTime gives "".
std::string WriteTimeText(int32_t second_of_day, std::string_view pattern);

}  // namespace kirva
