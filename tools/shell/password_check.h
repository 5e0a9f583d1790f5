// Comparison of a typed password with the access password: equal when both upper-cased texts
// are equal (letters compare without regard to case, as the case map upper-cases them).
#pragma once

#include <string>

namespace kirva::shell {

bool PasswordsMatch(const std::string& typed, const std::string& access_password);

}  // namespace kirva::shell
