#include "convert/conversion/steps/old_system_data_password.h"

#include <cstdint>
#include <vector>

#include "common/length_text.h"
#include "platform/dos/dos_system.h"

namespace kirva::conversion {

namespace {

constexpr std::size_t kPasswordLength = 10;

std::string TextOf(const std::vector<std::uint8_t>& codes, std::size_t length) {
  return std::string(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

std::string GeneralPasswordSetting() {
  const std::optional<std::string> value = dos::GetEnvironment("KIRVA_GENERAL_PASSWORD");
  if (!value || value->empty()) return std::string(kDefaultGeneralPassword);
  return CutText(*value, kPasswordLength);
}

std::string ScramblePassword(std::string_view password) {
  const std::string cut = CutText(password, kPasswordLength);
  const std::size_t length = cut.size();
  if (length == 0) return {};
  // codes[j - 1] is character j (from 1).
  std::vector<std::uint8_t> codes;
  for (char c : cut) codes.push_back(static_cast<std::uint8_t>(255 - static_cast<std::uint8_t>(c)));
  const unsigned last = codes[length - 1];
  if (last >= length) {
    codes[length - 1] = static_cast<std::uint8_t>(last - length);
    return TextOf(codes, length);
  }
  if (last + 1 == length) return TextOf(codes, length - 1);
  // The last character would go below 0: it wraps, and the characters before it pay the borrow.
  unsigned v = last + 257 - static_cast<unsigned>(length);
  codes[length - 1] = static_cast<std::uint8_t>(v);
  for (std::size_t j = length - 1; j >= 1; --j) {
    if (codes[j - 1] > 0) {
      --codes[j - 1];
      return TextOf(codes, length);
    }
    if (v == 255) return TextOf(codes, j - 1);
    codes[j - 1] = 255;
    ++v;
  }
  return {};
}

}  // namespace kirva::conversion
