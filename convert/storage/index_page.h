// One B-tree page of an index, unpacked: up to 62 entries in fixed slots so that the bisection
// can index them directly. On disk a page is packed to 6 + n * (L + 9) bytes: word entry count,
// long left child, then per entry long record number, long right child, key length, L key bytes.
// Unpacking checks the count, every key length and every child against the index's limits, so
// a page read from disk either passes or is refused; it is never used half-checked.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "convert/storage/keyed_file_format.h"

namespace kirva::keyed {

struct IndexEntry {
  int32_t record = 0;  // record number the key points to
  int32_t child = 0;   // page of the keys between this entry and the next; 0 in a leaf
  uint8_t keyLength = 0;
  // Bytes behind keyLength are not interpreted: 0 in a new entry, as read in one from disk.
  std::array<uint8_t, kMaxKeyLength> key{};

  std::string_view Key() const {
    return {reinterpret_cast<const char*>(key.data()), keyLength};
  }
  void SetKey(std::string_view bytes);  // cut to 32 bytes; the tail is zeroed
};

struct IndexPage {
  int count = 0;          // entries in use, 0..62
  int32_t leftChild = 0;  // page of the keys below entry 1; 0 in a leaf
  // entries[0..count-1] are the page's entries 1..count.
  std::array<IndexEntry, kMaxEntries> entries{};

  bool IsLeaf() const { return leftChild == 0; }
  // Child page i: 0 is the left child, i >= 1 the right child of entry i.
  int32_t Child(int i) const { return i == 0 ? leftChild : entries[i - 1].child; }
  void SetChild(int i, int32_t page) {
    if (i == 0) leftChild = page; else entries[i - 1].child = page;
  }
  const IndexEntry& Entry(int i) const { return entries[i - 1]; }  // 1-based
  IndexEntry& Entry(int i) { return entries[i - 1]; }
};

// Key order: bytes as unsigned over the shorter length, then the shorter first; with duplicates
// equal keys are ordered by record number (signed). Returns <0, 0 or >0.
// Inline with a byte loop: a descent makes a handful of these per page, on keys of a few bytes
// that mostly differ early, where a library call costs more than the comparison.
inline int CompareKeys(std::string_view a, std::string_view b) {
  size_t shorter = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < shorter; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

inline int CompareEntry(std::string_view key, int32_t record, const IndexEntry& entry,
                        bool duplicates) {
  int c = CompareKeys(key, entry.Key());
  if (c != 0 || !duplicates) return c;
  if (record == entry.record) return 0;
  return record < entry.record ? -1 : 1;
}

// Where a page read from disk must stay: key length L, the highest page a child may name.
struct PageLimits {
  int keyLength = 0;
  int32_t pagesAllocated = 0;
};

// Packs a page into `out` (at least UsedPageBytes(count, L) bytes); returns the bytes used.
int PackPage(const IndexPage& page, int keyLength, std::span<uint8_t> out);

// Unpacks a page; false (page unusable) when the bytes are short, the count is outside 1..62,
// a key length exceeds L, a child lies outside 1..pagesAllocated in an inner page, or a leaf
// entry names a child.
bool UnpackPage(std::span<const uint8_t> bytes, const PageLimits& limits, IndexPage& page);

}  // namespace kirva::keyed
