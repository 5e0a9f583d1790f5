// The smallest stream any compressor can write for an input: the exact optimum of the format.
//
// Every token's cost in bits is fixed by the codes, and a distance code never gets shorter as
// the distance grows, so for each copy length the nearest distance reaching at least that
// length is the cheapest copy of it (a length-2 copy only within 256 bytes). The optimum is then
// a shortest path over the positions, computed here backwards over every length at every
// position. Slow (every distance of the window at every position); for tests and benchmarks.
// Not part of the library's interface; nothing in the programs includes it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/implode/stream_codes.h"

namespace kirva::kit_test {

// Cost in bits of the tokens of the format (binary literals).
struct TokenCosts {
  int dictionary_code = implode_codes::kMaxDictionaryCode;

  static constexpr uint32_t Literal() { return 9; }

  static uint32_t Length(uint32_t length) {
    using namespace implode_codes;
    int symbol = kLengthSymbols - 1;
    while (kLengthBase[symbol] + 2u > length) --symbol;
    return 1 + kLengthCodes[symbol].bits + kLengthExtraBits[symbol];
  }

  uint32_t Distance(uint32_t length, uint32_t distance) const {
    using namespace implode_codes;
    const int low = length == 2 ? kLength2LowBits : dictionary_code;
    return kDistanceCodes[(distance - 1) >> low].bits + low;
  }

  // The header, the end code and the padding of the last byte around `bits` of tokens.
  static size_t StreamBytes(uint64_t bits) { return 2 + (bits + 16 + 7) / 8; }
};

// Bytes of the smallest stream of `data`, by the shortest path over every copy length with the
// nearest distance reaching it.
inline size_t ExactOptimumBytes(const std::vector<uint8_t>& data,
                                int dictionary_code = implode_codes::kMaxDictionaryCode) {
  using namespace implode_codes;
  const TokenCosts costs{dictionary_code};
  const size_t n = data.size();
  const size_t window = DictionaryBytes(dictionary_code);
  std::vector<uint32_t> length_cost(kMaxCopyLength + 1);
  for (uint32_t length = kMinCopyLength; length <= kMaxCopyLength; ++length) {
    length_cost[length] = TokenCosts::Length(length);
  }
  // match[k]: the length (at most the longest copy) of the match of the current position p
  // with position p - (window - k), so that one position's update runs forwards over memory.
  std::vector<uint16_t> match(window, 0);
  std::vector<uint64_t> cost(n + 1, 0);
  for (size_t p = n; p-- > 0;) {
    const uint8_t byte = data[p];
    const size_t first = p >= window ? 0 : window - p;
    const uint8_t* back = data.data() + (p + first) - window;
    for (size_t k = first; k < window; ++k) {
      const uint16_t longer = static_cast<uint16_t>(std::min<int>(match[k] + 1, kMaxCopyLength));
      match[k] = back[k - first] == byte ? longer : 0;
    }
    uint64_t best = cost[p + 1] + TokenCosts::Literal();
    const uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kMaxCopyLength, n - p));
    uint32_t reached = 1;
    for (size_t k = window; k-- > first && reached < limit;) {
      const uint32_t length = match[k];
      if (length <= reached) continue;
      const uint32_t distance = static_cast<uint32_t>(window - k);
      for (uint32_t l = reached + 1; l <= length; ++l) {
        if (l == 2 && distance > kMaxDistanceOfLength2) continue;
        best = std::min(best, cost[p + l] + length_cost[l] + costs.Distance(l, distance));
      }
      reached = length;
    }
    cost[p] = best;
  }
  return TokenCosts::StreamBytes(cost[0]);
}

}  // namespace kirva::kit_test
