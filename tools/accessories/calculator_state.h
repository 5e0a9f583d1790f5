// The state machine behind the calculator's display: the number being typed, its sign, the
// pending operator and the operand before it. Keys arrive as code-page-437 characters, from the
// keyboard or from the buttons' announcements; after each key the display text is ready to draw.
// Every stored value is a 6-byte real (see real48.h); a result shows at most the 11 digits such
// a real carries, and a result that does not fit the display's 15 characters is an error.
#pragma once

#include <string>

namespace accessories {

class CalculatorState {
 public:
  enum class Status { kFirst, kValid, kError };

  static constexpr char kBackspace = 8;
  static constexpr char kCarriageReturn = 13;
  static constexpr char kLeftArrow = 27;        // the ← button's caption
  static constexpr char kPlusMinus = '\xF1';    // the ± button's caption (241)
  static constexpr std::size_t kMaxDigits = 15;

  CalculatorState() { Clear(); }

  // Handles one key; letters are upper-cased first. In the error state only C acts.
  void PressKey(char key);

  // The text drawn in a display row of `width` columns: blanks, the sign at
  // width - length(number) - 2, the number after it, one blank at the right edge.
  std::string DisplayRow(int width) const;

  Status status() const { return status_; }
  const std::string& number() const { return number_; }
  char sign() const { return sign_; }

 private:
  void Clear();
  void StartNumber();
  void EnterError();
  void ApplyOperator(char key);
  double DisplayValue() const;
  void SetDisplay(double value);

  Status status_ = Status::kFirst;
  std::string number_;
  char sign_ = ' ';
  char operator_ = '=';
  double operand_ = 0.0;
};

}  // namespace accessories
