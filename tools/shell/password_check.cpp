#include "tools/shell/password_check.h"

#include "common/country_case_map.h"

namespace kirva::shell {

bool PasswordsMatch(const std::string& typed, const std::string& access_password) {
  return CountryUpperCase(typed) == CountryUpperCase(access_password);
}

}  // namespace kirva::shell
