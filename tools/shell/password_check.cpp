/*
 * Decides whether a typed password is right and how many wrong ones are still allowed.
 */
#include "tools/shell/password_check.h"

#include "common/country_case_map.h"

namespace kirva::shell {

bool PasswordsMatch(const std::string& typed, const std::string& access_password) {
  return CountryUpperCase(typed) == CountryUpperCase(access_password);
}

}  // namespace kirva::shell

namespace kirva::shell {

PasswordAttempts::Outcome PasswordAttempts::Try(const std::string& typed) {
  if (PasswordsMatch(typed, password_)) return Outcome::kAccepted;
  // From 3, wrong entries leave 2, 1 and 0, giving denied, denied, refused.
  --remaining_;
  return remaining_ <= 0 ? Outcome::kRefused : Outcome::kDenied;
}

}  // namespace kirva::shell
