#include "convert/conversion/steps/tax_identification.h"

#include <algorithm>

namespace kirva::conversion {
namespace {

constexpr std::size_t kMaxLength = 11;

// Without the leading and trailing characters of codes 0 to 32.
std::string Trim(std::string_view text) {
  auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  const auto first = std::find_if_not(text.begin(), text.end(), is_blank);
  const auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), is_blank).base();
  return std::string(first, last);
}

// Characters `from` (from 1) to `to` of the text, as many as there are.
std::string Characters(const std::string& text, std::size_t from, std::size_t to) {
  if (text.size() < from) return {};
  return text.substr(from - 1, std::min(to, text.size()) - from + 1);
}

}  // namespace

std::string NormaliseTaxIdentification(std::string_view text) {
  std::string digits = Trim(text);
  digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
  digits = digits.substr(0, kMaxLength);
  if (digits.empty()) return digits;
  std::string grouped = Characters(digits, 1, 3) + "-" + Characters(digits, 4, 5) + "-" + Characters(digits, 6, 9);
  return Trim(grouped).substr(0, kMaxLength);
}

}  // namespace kirva::conversion
