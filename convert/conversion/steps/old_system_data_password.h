// The passwords of the version-2 access list (Default record 100): the general-access password
// setting, and the scrambling every entry text goes through before the list is stored. The main
// application unscrambles by the same rule, so the rule is part of the data-set format.
#pragma once

#include <string>
#include <string_view>

namespace kirva::conversion {

// KIRVA_GENERAL_PASSWORD, cut to 10 characters; unset or empty: kDefaultGeneralPassword.
inline constexpr std::string_view kDefaultGeneralPassword = "GENERAL";
std::string GeneralPasswordSetting();

// The scrambled form of a password text of at most 10 characters (longer texts are cut first):
// every character complemented, then the last one lowered by the length, borrowing from the
// characters before it when it would go below 0; the result may be shorter than the text.
std::string ScramblePassword(std::string_view password);

}  // namespace kirva::conversion
