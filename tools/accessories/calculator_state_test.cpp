#include "tools/accessories/calculator_state.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/accessories/real48.h"

namespace accessories {
namespace {

// Types a sequence; blanks separate nothing and are skipped, so "12 + 7 =" reads naturally.
CalculatorState Type(const std::string& keys) {
  CalculatorState state;
  for (char key : keys) {
    if (key != ' ') state.PressKey(key);
  }
  return state;
}

std::string Shown(const CalculatorState& state) {
  return std::string(state.sign() == '-' ? "-" : "") + state.number();
}

struct Case {
  const char* keys;
  const char* shown;
};

TEST(CalculatorState, KeySequencesShowTheirResults) {
  const std::string plus_minus(1, CalculatorState::kPlusMinus);
  const std::string back(1, CalculatorState::kBackspace);
  const std::string arrow(1, CalculatorState::kLeftArrow);
  const Case cases[] = {
      {"12 + 7 =", "19"},
      {"2 * 3 + 4 =", "10"},          // each operator applies the previous one
      {"50 + 10 %", "55"},
      {"50 - 10 %", "45"},
      {"50 * 10 %", "5"},
      {"50 / 10 %", "500"},
      {"1 / 3 =", "0.3333333333"},
      {"0 0 7", "7"},
      {"1 . . 5", "1.5"},
      {"7 \r", "7"},                  // Enter acts as =
      {"3 + 4 \r", "7"},
      {"0.1 + 0.2 =", "0.3"},
      {"2 - 5 =", "-3"},
      {"123456789012345 6", "123456789012345"},   // at most 15 characters
      {"999999999999 * 999999999 =", "Error"},    // too long to show truthfully
      // At most 11 digits of integer part and decimals: no binary noise of the stored real.
      {"1000.1 + 0 =", "1000.1"},
      {"1234.56 + 0 =", "1234.56"},
      {"100000 / 3 =", "33333.333333"},
      {"2 / 3 =", "0.6666666667"},
      {"123456789012 + 0 =", "123456789012"},    // whole numbers keep every digit
      {"99999999999999 + 1 =", "100000000000000"},
      {"999999999999999 + 1 =", "Error"},         // 10^15 cannot be shown in 15 characters
      {"1 / 7 * 7 =", "1.0000000003"},            // the operand is the value shown, 0.1428571429
      {"1 / 0 =", "Error"},
      {"1 / 0 = 5 + 2 =", "Error"},   // only C acts in the error state
      {"1 / 0 = C 4", "4"},
      {"1 / 0 = c 4", "4"},           // letters are upper-cased
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(Type(c.keys)), c.shown) << "keys: " << c.keys;
  }
  EXPECT_EQ(Shown(Type("7" + back)), "0");
  EXPECT_EQ(Shown(Type("7" + arrow)), "0");
  EXPECT_EQ(Shown(Type("75" + arrow)), "7");
  EXPECT_EQ(Shown(Type("5" + plus_minus)), "-5");
  EXPECT_EQ(Shown(Type("5_")), "-5");
  EXPECT_EQ(Shown(Type("5" + plus_minus + plus_minus)), "5");
  // A sign toggled after an operator is undone by the digit that starts the next number.
  EXPECT_EQ(Shown(Type("5 +" + plus_minus + "3")), "3");
  EXPECT_EQ(Shown(Type("5 +" + plus_minus + "3 =")), "8");
  EXPECT_EQ(Shown(Type("5" + plus_minus + " + 3 =")), "-2");
}

TEST(CalculatorState, DisplayRowKeepsOneBlankAtTheRightEdge) {
  EXPECT_EQ(Type("").DisplayRow(18), std::string(16, ' ') + "0 ");
  EXPECT_EQ(Type("25_").DisplayRow(18), std::string(14, ' ') + "-25 ");
  EXPECT_EQ(Type("1/0=").DisplayRow(18), std::string(12, ' ') + "Error ");
  EXPECT_EQ(Type("123456789012345").DisplayRow(18), "  123456789012345 ");
  EXPECT_EQ(Type("").DisplayRow(0), "");
}

TEST(Real48, RoundsToFortyBitsAndItsExponentRange) {
  EXPECT_EQ(*RoundToReal48(1.0), 1.0);
  EXPECT_EQ(*RoundToReal48(0.0), 0.0);
  // 1 + 2^-39 is representable, 1 + 2^-41 is not (ties and below round to 1).
  EXPECT_EQ(*RoundToReal48(1.0 + 0x1p-39), 1.0 + 0x1p-39);
  EXPECT_EQ(*RoundToReal48(1.0 + 0x1p-41), 1.0);
  EXPECT_EQ(*RoundToReal48(1.0 + 0x1p-40), 1.0);                        // tie to even
  EXPECT_EQ(*RoundToReal48(1.0 + 0x1p-40 + 0x1p-39), 1.0 + 0x1p-38);   // tie to even, up
  EXPECT_EQ(*RoundToReal48(-3.0), -3.0);
  EXPECT_FALSE(RoundToReal48(0x1p127).has_value());
  EXPECT_TRUE(RoundToReal48(0x1p126).has_value());
  EXPECT_EQ(*RoundToReal48(0x1p-129), 0.0);
  EXPECT_EQ(*RoundToReal48(0x1p-128), 0x1p-128);
}

}  // namespace
}  // namespace accessories
