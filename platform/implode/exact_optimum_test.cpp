/*
 * Proves ExactOptimumBytes against independent searches that do not assume the nearest distance is
 * cheapest. Each search returns a parse as a token list, WriteStream turns it into a real stream,
 * and ExpectOptimum decodes that stream and compares its size with the computed optimum. Small
 * inputs go through an exhaustive search and longer ones through a table of cheapest remainders.
 */
#include "platform/implode/exact_optimum.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/implode/kit_test_support.h"

namespace kirva {
namespace {

using namespace implode_codes;
using kit_test::Bytes;

// One token of a parse: a literal (length 1) or a copy.
struct Token {
  uint32_t length;
  // Set to 0 for a literal and not read there.
  uint32_t distance;
};

// Writes a parse as a stream, straight from the code tables.
Bytes WriteStream(const Bytes& data, const std::vector<Token>& tokens, int dictionary_code) {
  Bytes out{kBinaryMode, static_cast<uint8_t>(dictionary_code)};
  uint32_t bits = 0;
  int count = 0;
  // Appends the low n bits of value, lowest bit first, filling each byte from its low end. With n
  // at 0 it writes nothing, which suits length symbols that have no extra bits.
  auto put = [&](uint32_t value, int n) {
    for (int k = 0; k < n; ++k) {
      bits |= ((value >> k) & 1u) << count;
      if (++count == 8) {
        out.push_back(static_cast<uint8_t>(bits));
        bits = 0;
        count = 0;
      }
    }
  };
  auto put_length = [&](uint32_t length) {
    // Finds the last symbol whose smallest length does not exceed the wanted one; the extra bits
    // then carry the remainder.
    int symbol = kLengthSymbols - 1;
    while (kLengthBase[symbol] + 2u > length) --symbol;
    put(1, 1);
    put(kLengthCodes[symbol].code, kLengthCodes[symbol].bits);
    put(length - 2 - kLengthBase[symbol], kLengthExtraBits[symbol]);
  };
  size_t p = 0;
  for (const Token& t : tokens) {
    if (t.length == 1) {
      put(0, 1);
      put(data[p], 8);
    } else {
      put_length(t.length);
      // The decoder picks the number of low bits by the same rule, so the two must agree or the
      // rest of the stream is misread.
      const int low = t.length == 2 ? kLength2LowBits : dictionary_code;
      const PrefixCode code = kDistanceCodes[(t.distance - 1) >> low];
      put(code.code, code.bits);
      // Only the low bits go out here, since the code above already carries the high part. With 6
      // low bits, distance 300 is stored as 299 = 4 * 64 + 43: distance symbol 4, then 43.
      put(t.distance - 1, low);
    }
    p += t.length;
  }
  // The end mark is a length without a distance after it. Unfilled bits of the last byte stay
  // zero.
  put_length(kEndLength);
  if (count > 0) out.push_back(static_cast<uint8_t>(bits));
  return out;
}

// Needs a distance from 1 to p. Source and target may overlap, as they may in the decoder: in
// "aaaa" at position 1, distance 1 matches 3 bytes.
uint32_t MatchAt(const Bytes& data, size_t p, size_t distance) {
  uint32_t n = 0;
  while (p + n < data.size() && n < kMaxCopyLength && data[p + n] == data[p + n - distance]) ++n;
  return n;
}

// Every parse of `data`, one by one (every copy at every distance and length): the cheapest.
std::vector<Token> CheapestOfEveryParse(const Bytes& data, int dictionary_code) {
  const kit_test::TokenCosts costs{dictionary_code};
  const size_t window = DictionaryBytes(dictionary_code);
  std::vector<Token> path, best_path;
  uint64_t best = UINT64_MAX;
  // Depth-first search with backtracking: path holds the tokens chosen so far, and each push is
  // undone after its recursive call. The work grows exponentially with the input, so this serves
  // only very short data. Empty input reaches the end at once and yields an empty parse.
  std::function<void(size_t, uint64_t)> walk = [&](size_t p, uint64_t spent) {
    if (p == data.size()) {
      if (spent < best) {
        best = spent;
        best_path = path;
      }
      return;
    }
    path.push_back({1, 0});
    walk(p + 1, spent + kit_test::TokenCosts::Literal());
    path.pop_back();
    for (size_t d = 1; d <= p && d <= window; ++d) {
      const uint32_t reach = MatchAt(data, p, d);
      for (uint32_t l = 2; l <= reach; ++l) {
        if (l == 2 && d > kMaxDistanceOfLength2) continue;
        path.push_back({l, static_cast<uint32_t>(d)});
        walk(p + l, spent + kit_test::TokenCosts::Length(l) + costs.Distance(l, d));
        path.pop_back();
      }
    }
  };
  walk(0, 0);
  return best_path;
}

// The cheapest parse over every copy at every distance, by the cheapest rest from each
// position (no assumption about which distance is cheapest).
std::vector<Token> CheapestOverEveryCopy(const Bytes& data, int dictionary_code) {
  const kit_test::TokenCosts costs{dictionary_code};
  const size_t window = DictionaryBytes(dictionary_code);
  const size_t n = data.size();
  std::vector<uint64_t> rest(n + 1, 0);
  std::vector<Token> choice(n + 1, {1, 0});
  // Runs backwards because rest[p] is built from the remainders of later positions, which must be
  // final by then; rest[n] is 0.
  for (size_t p = n; p-- > 0;) {
    // The literal is the starting choice, matching the default in choice, and a copy replaces it
    // only when strictly cheaper.
    rest[p] = rest[p + 1] + kit_test::TokenCosts::Literal();
    for (size_t d = 1; d <= p && d <= window; ++d) {
      const uint32_t reach = MatchAt(data, p, d);
      for (uint32_t l = 2; l <= reach; ++l) {
        if (l == 2 && d > kMaxDistanceOfLength2) continue;
        const uint64_t c = rest[p + l] + kit_test::TokenCosts::Length(l) + costs.Distance(l, d);
        if (c < rest[p]) {
          rest[p] = c;
          choice[p] = {l, static_cast<uint32_t>(d)};
        }
      }
    }
  }
  std::vector<Token> tokens;
  // Following the choices forward from 0 visits just the positions where tokens of the cheapest
  // parse begin.
  for (size_t p = 0; p < n; p += choice[p].length) tokens.push_back(choice[p]);
  return tokens;
}

// The cheapest parse, written as a real stream, decodes to the input and is exactly as long as
// the optimum says; our compressor never beats it.
void ExpectOptimum(const std::string& what, const Bytes& data, int dictionary_code,
                   const std::vector<Token>& cheapest) {
  const Bytes stream = WriteStream(data, cheapest, dictionary_code);
  Bytes back;
  // Decoding comes first, because the size comparison means something only if the parse is a valid
  // stream. A failed assertion leaves this helper alone, so the caller's later cases still run.
  ASSERT_EQ(kit_test::ExplodeBytes(stream, back), kImplodeOk) << what;
  EXPECT_EQ(back, data) << what;
  // For "a" the tokens take 9 bits, giving 2 + (9 + 16 + 7) / 8 = 6 bytes; for empty input the
  // result is 4.
  EXPECT_EQ(kit_test::ExactOptimumBytes(data, dictionary_code), stream.size()) << what;
  Bytes ours;
  ASSERT_EQ(kit_test::ImplodeBytes(data, ours, static_cast<uint16_t>(DictionaryBytes(dictionary_code))),
            kImplodeOk);
  EXPECT_GE(ours.size(), stream.size()) << what;
}

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes RandomOver(const std::string& letters, size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(letters[rng() % letters.size()]);
  return out;
}

TEST(ExactOptimum, EqualsTheCheapestOfEveryParseOfSmallInputs) {
  // Kept to at most 13 bytes because of the exhaustive search.
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"empty", {}},
      {"one byte", Of("a")},
      {"run of 12", Of("aaaaaaaaaaaa")},
      {"two letters", Of("abababab")},
      {"three letters", Of("abcabcabc")},
      {"run then pattern", Of("aaaaabab")},
      {"random over two letters", RandomOver("ab", 13, 1)},
      {"random over two letters, again", RandomOver("ab", 13, 2)},
      {"random over three letters", RandomOver("abc", 13, 3)},
  };
  for (const auto& [what, data] : cases) {
    ExpectOptimum(what, data, kMaxDictionaryCode, CheapestOfEveryParse(data, kMaxDictionaryCode));
  }
}

// Longer inputs, where length 2 reaches only 256 bytes back, copies leave a 1024-byte
// dictionary and distance codes of every length are used.
TEST(ExactOptimum, EqualsTheCheapestOverEveryCopyOfLongerInputs) {
  struct Case {
    const char* what;
    Bytes data;
    int dictionary_code;
  };
  const Case cases[] = {
      {"text, 1024-byte dictionary", kit_test::MakeText(2500, 5), kMinDictionaryCode},
      {"data set, 1024-byte dictionary", kit_test::MakeDataSet(1500, 6), kMinDictionaryCode},
      {"runs", kit_test::MakeRuns(600, 7), kMaxDictionaryCode},
      {"random over four letters", RandomOver("abcd", 1500, 8), kMaxDictionaryCode},
  };
  for (const Case& c : cases) {
    ExpectOptimum(c.what, c.data, c.dictionary_code,
                  CheapestOverEveryCopy(c.data, c.dictionary_code));
  }
}

}  // namespace
}  // namespace kirva
