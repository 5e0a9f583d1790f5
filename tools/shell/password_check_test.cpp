#include "tools/shell/password_check.h"

#include <gtest/gtest.h>

namespace kirva::shell {
namespace {

TEST(PasswordCheck, ComparesUpperCased) {
  struct Case {
    std::string typed, password;
    bool match;
  };
  const Case cases[] = {
      {"secret", "Secret", true},
      {"SECRET", "sEcReT", true},
      {"secret1", "Secret", false},
      {"secre", "Secret", false},
      {"", "", true},
      {"\x81" "ber", "\x9A" "BER", true},  // small u umlaut matches the capital
      {"\x84", "\x8E", true},            // small a umlaut matches the capital
      {"\xE1", "\x53", false},           // sharp s is no S
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordsMatch(c.typed, c.password), c.match) << c.typed;
}

}  // namespace
}  // namespace kirva::shell

namespace kirva::shell {
namespace {

TEST(PasswordAttempts, ThreeDenialsRefuse) {
  using Outcome = PasswordAttempts::Outcome;
  PasswordAttempts attempts("Secret");
  EXPECT_EQ(attempts.Remaining(), 3);
  EXPECT_EQ(attempts.Try("wrong"), Outcome::kDenied);
  EXPECT_EQ(attempts.Remaining(), 2);
  EXPECT_EQ(attempts.Try("SECRET"), Outcome::kAccepted);
  EXPECT_EQ(attempts.Remaining(), 2);  // acceptance costs nothing
  EXPECT_EQ(attempts.Try(""), Outcome::kDenied);
  EXPECT_EQ(attempts.Remaining(), 1);
  EXPECT_EQ(attempts.Try("secret "), Outcome::kRefused);
  EXPECT_EQ(attempts.Remaining(), 0);
}

}  // namespace
}  // namespace kirva::shell
