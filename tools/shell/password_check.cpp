#include "tools/shell/password_check.h"

#include "tools/shell/case_map.h"

namespace kirva::shell {

bool PasswordsMatch(const std::string& typed, const std::string& access_password) {
  return UpperCaseText(typed) == UpperCaseText(access_password);
}

}  // namespace kirva::shell
