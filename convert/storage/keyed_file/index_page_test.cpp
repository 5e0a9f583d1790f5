// Key order: the word-at-a-time comparison agrees with a byte-by-byte one on keys that share
// prefixes of every length, differ in any byte (high bit set or not) or only in their length.
#include "convert/storage/keyed_file/index_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace kirva::keyed {
namespace {

int Reference(const std::string& a, const std::string& b) {
  bool less = std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  if (less) return -1;
  return a == b ? 0 : 1;
}

int Sign(int c) { return (c > 0) - (c < 0); }

TEST(KeyOrder, AgreesWithBytewiseComparison) {
  std::mt19937 rng(11);
  const char alphabet[] = {'\0', '\x01', 'A', 'a', '\x7f', '\x80', '\xfe', '\xff'};
  for (int round = 0; round < 50000; ++round) {
    std::string a(rng() % 33, '\0');
    for (char& c : a) c = alphabet[rng() % sizeof alphabet];
    // The other key: a's prefix of some length, then its own bytes (often none).
    std::string b = a.substr(0, rng() % (a.size() + 1));
    size_t more = rng() % 3 == 0 ? rng() % 8 : 0;
    while (b.size() < 32 && more-- > 0) b.push_back(alphabet[rng() % sizeof alphabet]);
    ASSERT_EQ(Sign(CompareKeys(a, b)), Reference(a, b)) << round;
    ASSERT_EQ(Sign(CompareKeys(b, a)), Reference(b, a)) << round;
  }
  EXPECT_EQ(CompareKeys("", ""), 0);
  EXPECT_LT(CompareKeys("abcdefgh", "abcdefghi"), 0);
  EXPECT_GT(CompareKeys(std::string("abcdefg\x80", 8), "abcdefg\x7f"), 0);
}

// Keys lying at the very end of their buffers, every pair of lengths 0..32 and a first
// difference at every place: the wide reads stay inside both keys (the sanitizer sees heap
// buffers of exactly the key's size).
TEST(KeyOrder, WideReadsStayInsideKeysAtTheEndOfTheirBuffers) {
  std::mt19937 rng(5);
  for (size_t m = 0; m <= 32; ++m) {
    for (size_t n = 0; n <= 32; ++n) {
      for (size_t differ = 0; differ <= std::min(m, n); ++differ) {
        std::string a(m, '\0'), b(n, '\0');
        for (size_t i = 0; i < std::max(m, n); ++i) {
          char c = static_cast<char>(rng());
          if (i < m) a[i] = c;
          if (i < n) b[i] = i == differ ? static_cast<char>(c ^ (1 << (rng() % 8))) : c;
        }
        auto ownA = std::make_unique<char[]>(m), ownB = std::make_unique<char[]>(n);
        std::copy(a.begin(), a.end(), ownA.get());
        std::copy(b.begin(), b.end(), ownB.get());
        std::string_view x(ownA.get(), m), y(ownB.get(), n);
        ASSERT_EQ(Sign(CompareKeys(x, y)), Reference(a, b)) << m << " " << n << " " << differ;
        ASSERT_EQ(Sign(CompareKeys(y, x)), Reference(b, a)) << m << " " << n << " " << differ;
      }
    }
  }
}

TEST(KeyOrder, DuplicatesAreToldApartByRecordNumber) {
  EXPECT_LT(CompareEntry("k", -5, "k", 3, true), 0);
  EXPECT_GT(CompareEntry("k", 7, "k", 3, true), 0);
  EXPECT_EQ(CompareEntry("k", 7, "k", 3, false), 0);
  EXPECT_LT(CompareEntry("j", 7, "k", 3, true), 0);
}

}  // namespace
}  // namespace kirva::keyed
