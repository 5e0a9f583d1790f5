// The tax identification of a member in the form version 2 shows: blanks and control characters
// around it and every dash dropped, the rest grouped as characters 1-3, 4-5 and 6-9 joined by
// "-" (so "123456789" reads "123-45-6789" and "12345" "123-45-"). The result holds at most 11
// characters; a text of nothing but dashes, blanks around them, becomes empty.
#pragma once

#include <string>
#include <string_view>

namespace kirva::conversion {

std::string NormaliseTaxIdentification(std::string_view text);

}  // namespace kirva::conversion
