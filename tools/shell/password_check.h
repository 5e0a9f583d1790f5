// Checking a typed password against the access password: equal when both upper-cased texts are
// equal (letters compare without regard to case, as the country case map upper-cases them).
// `PasswordAttempts` counts the denials of one password dialog: three wrong entries refuse.
#pragma once

#include <cstdint>
#include <string>

namespace kirva::shell {

bool PasswordsMatch(const std::string& typed, const std::string& access_password);

inline constexpr std::int32_t kPasswordDenials = 3;

class PasswordAttempts {
 public:
  enum class Outcome { kAccepted, kDenied, kRefused };

  explicit PasswordAttempts(std::string access_password) : password_(std::move(access_password)) {}

  // Checks one entry; a wrong one costs a denial, and the last denial refuses.
  Outcome Try(const std::string& typed);
  std::int32_t Remaining() const { return remaining_; }

 private:
  std::string password_;
  std::int32_t remaining_ = kPasswordDenials;
};

}  // namespace kirva::shell
