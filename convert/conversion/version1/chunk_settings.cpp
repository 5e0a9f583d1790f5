/*
 * Works out the password shift from the environment and applies it in either direction, byte by
 * byte modulo 256.
 */
#include "convert/conversion/version1/chunk_settings.h"

#include <charconv>

#include "platform/dos/dos_system.h"

namespace kirva::conversion {

namespace {

std::string AddToEveryCode(std::string_view text, int amount) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>((static_cast<unsigned char>(c) + amount) & 0xFF);
  return result;
}

}  // namespace

int PasswordShiftSetting() {
  const std::optional<std::string> text = dos::GetEnvironment("KIRVA_PASSWORD_SHIFT");
  if (!text || text->empty()) return kDefaultPasswordShift;
  int value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  // The whole text must be a number: "13x" gives the default, not 13.
  if (error != std::errc() || stop != end) return kDefaultPasswordShift;
  // C++ keeps the sign in %, hence the second step: -3 becomes 253, and 300 becomes 44.
  return ((value % 256) + 256) % 256;
}

std::string ShiftPasswordForStorage(std::string_view password, int shift) {
  // Adding 256 - shift lowers the code modulo 256: with shift 10, 79 + 246 = 325, which wraps to
  // 69.
  return AddToEveryCode(password, 256 - (shift & 0xFF));
}

std::string UndoPasswordShift(std::string_view stored, int shift) { return AddToEveryCode(stored, shift & 0xFF); }

}  // namespace kirva::conversion
