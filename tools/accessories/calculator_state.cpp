#include "tools/accessories/calculator_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/accessories/real48.h"

namespace accessories {

namespace {
// "%.10f" of any 6-byte real fits easily; longer texts than this go to the error state.
constexpr std::size_t kMaxFormattedLength = 26;

// The digits a 6-byte real carries. The exact binary value has more (1000.1 is held as
// 1000.09999999963...), but those are noise: the display shows at most this many digits of
// integer part and decimals together, and never more than 10 decimals.
constexpr int kSignificantDigits = 11;
constexpr int kMaxDecimals = 10;

int DecimalsShown(double value) {
  double whole = std::floor(std::fabs(value));
  int integer_digits = 0;
  if (whole >= 1) {
    char digits[400];
    integer_digits = std::snprintf(digits, sizeof digits, "%.0f", whole);
  }
  return std::clamp(kSignificantDigits - integer_digits, 0, kMaxDecimals);
}

bool IsOperator(char key) {
  switch (key) {
    case '+': case '-': case '*': case '/': case '=': case '%':
    case CalculatorState::kCarriageReturn:
      return true;
    default:
      return false;
  }
}
}  // namespace

void CalculatorState::Clear() {
  status_ = Status::kFirst;
  number_ = "0";
  sign_ = ' ';
  operator_ = '=';
}

void CalculatorState::StartNumber() {
  if (status_ != Status::kFirst) return;
  status_ = Status::kValid;
  number_ = "0";
  sign_ = ' ';
}

void CalculatorState::EnterError() {
  status_ = Status::kError;
  number_ = "Error";
  sign_ = ' ';
}

double CalculatorState::DisplayValue() const {
  if (status_ == Status::kError) return 0.0;
  std::string text = (sign_ == '-' ? "-" : "") + number_;
  return RoundToReal48(std::strtod(text.c_str(), nullptr)).value_or(0.0);
}

void CalculatorState::SetDisplay(double value) {
  std::optional<double> stored = RoundToReal48(value);
  if (!stored) {
    EnterError();
    return;
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.10f", *stored);
  std::string text = buffer;
  char sign = ' ';
  if (!text.empty() && text.front() == '-') {
    sign = '-';
    text.erase(0, 1);
  }
  if (text.size() > kMaxFormattedLength) {
    EnterError();
    return;
  }
  std::snprintf(buffer, sizeof buffer, "%.*f", DecimalsShown(*stored), std::fabs(*stored));
  text = buffer;
  if (text.find('.') != std::string::npos) {  // no point when no decimals are shown
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // Keeping only the first 15 characters of a longer result would show a wrong number
  // (digits of the integer part dropped), so such a result is an error instead.
  if (text.size() > kMaxDigits) {
    EnterError();
    return;
  }
  number_ = text;
  sign_ = sign;
}

void CalculatorState::ApplyOperator(char key) {
  if (status_ == Status::kValid) {
    status_ = Status::kFirst;
    double r = DisplayValue();
    if (key == '%') {
      if (operator_ == '+' || operator_ == '-') {
        r = operand_ * r / 100;
      } else if (operator_ == '*' || operator_ == '/') {
        r = r / 100;
      }
      r = RoundToReal48(r).value_or(r);
    }
    switch (operator_) {
      case '+': SetDisplay(operand_ + r); break;
      case '-': SetDisplay(operand_ - r); break;
      case '*': SetDisplay(operand_ * r); break;
      case '/':
        if (r == 0.0) {
          EnterError();
        } else {
          SetDisplay(operand_ / r);
        }
        break;
      default: break;  // pending = or carriage return (or %): nothing to compute
    }
  }
  operator_ = key;
  operand_ = DisplayValue();
}

void CalculatorState::PressKey(char key) {
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  if (status_ == Status::kError && key != 'C') return;
  if (key >= '0' && key <= '9') {
    StartNumber();
    if (number_ == "0") number_.clear();
    if (number_.size() < kMaxDigits) number_ += key;
  } else if (key == '.') {
    StartNumber();
    if (number_.find('.') == std::string::npos && number_.size() < kMaxDigits) number_ += '.';
  } else if (key == kBackspace || key == kLeftArrow) {
    StartNumber();
    if (number_.size() <= 1) {
      number_ = "0";
    } else {
      number_.pop_back();
    }
  } else if (key == '_' || key == kPlusMinus) {
    sign_ = sign_ == '-' ? ' ' : '-';
  } else if (IsOperator(key)) {
    ApplyOperator(key);
  } else if (key == 'C') {
    Clear();
  }
}

std::string CalculatorState::DisplayRow(int width) const {
  if (width <= 0) return {};
  std::string row(static_cast<std::size_t>(width), ' ');
  int position = width - static_cast<int>(number_.size()) - 2;
  std::string shown = std::string(1, sign_) + number_;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    int column = position + static_cast<int>(i);
    if (column >= 0 && column < width) row[static_cast<std::size_t>(column)] = shown[i];
  }
  return row;
}

}  // namespace accessories
