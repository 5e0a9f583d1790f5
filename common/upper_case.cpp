/*
 * Maps bytes to capitals by arithmetic for a-z and by a table for 128 to 167, one byte for one, so
 * a text keeps its length.
 */
#include "common/upper_case.h"

namespace kirva {

namespace {

// Capitals for 128..167; 0 means the character stays.
constexpr uint8_t kHighCapitals[40] = {
    0,   154, 144, 65,  142, 65,  143, 128,  // 128-135
    69,  69,  69,  73,  73,  73,  0,   0,    // 136-143
    0,   146, 0,   79,  153, 79,  85,  85,   // 144-151
    89,  0,   0,   0,   0,   0,   0,   0,    // 152-159
    65,  73,  79,  85,  165, 0,   65,  79,   // 160-167
};

}  // namespace

uint8_t UpperCaseChar(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 'A');
  // For 129 the index is 1, which holds 154.
  if (c >= 128 && c <= 167 && kHighCapitals[c - 128] != 0) return kHighCapitals[c - 128];
  return c;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  // The cast keeps bytes from 128 up positive where char is signed.
  for (char& c : out) c = char(UpperCaseChar(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace kirva
