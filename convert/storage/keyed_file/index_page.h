// One B-tree page of an index, worked on in its packed on-disk form: word entry count, long left
// child, then per entry (L + 9 bytes) long record number, long right child, key length, L key
// bytes. Entries have a fixed size, so the bisection indexes them directly, and moving entries
// between pages copies contiguous byte ranges. Bytes behind a key's length travel with the entry
// as they were read; a new entry has them zero. A page read from disk is checked once (CheckPage)
// before any accessor touches it; accessors then trust the count and the key lengths.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "convert/storage/keyed_file/keyed_file_format.h"

namespace kirva::keyed {

// Room for the largest page and the one entry that overflows it while a change is being built
// (a page never reaches the disk with more than 62 entries).
inline constexpr int kPageBufferBytes = UsedPageBytes(kMaxEntries + 1, kMaxKeyLength);
using PageBuffer = std::array<uint8_t, kPageBufferBytes>;
// One packed entry on its own: the entry a change inserts or moves up into a parent.
using EntryBuffer = std::array<uint8_t, EntryBytes(kMaxKeyLength)>;

// An entry copied out of a page: what a search or a cursor step hands on.
struct IndexEntry {
  int32_t record = 0;  // record number the key points to
  int32_t child = 0;   // page of the keys between this entry and the next; 0 in a leaf
  uint8_t keyLength = 0;
  std::array<uint8_t, kMaxKeyLength> key{};

  std::string_view Key() const {
    return {reinterpret_cast<const char*>(key.data()), keyLength};
  }
};

namespace page_bytes {
inline int32_t LoadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline void StoreI32(uint8_t* p, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
}  // namespace page_bytes

// A view of a packed page over a buffer of at least kPageBufferBytes (or, for a page only read,
// its used bytes). `Byte` is uint8_t for a page that may be changed, const uint8_t for one that
// is only read. Entries count from 1; child 0 is the left child, child i the right child of
// entry i. The view does not own the bytes.
template <typename Byte>
class BasicPackedPage {
  static constexpr bool kWritable = !std::is_const_v<Byte>;

 public:
  BasicPackedPage(Byte* bytes, int keyLength) : bytes_(bytes), keyLength_(keyLength) {}
  // A writable page may be handed on as a read-only one.
  template <typename Other>
    requires(std::is_const_v<Byte> && std::is_same_v<Other, uint8_t>)
  BasicPackedPage(BasicPackedPage<Other> page)  // NOLINT: implicit on purpose
      : bytes_(page.data()), keyLength_(page.keyLength()) {}

  Byte* data() const { return bytes_; }
  int keyLength() const { return keyLength_; }
  int entryBytes() const { return EntryBytes(keyLength_); }

  int Count() const { return bytes_[kPageCount] | bytes_[kPageCount + 1] << 8; }
  int32_t LeftChild() const { return page_bytes::LoadI32(bytes_ + kPageLeftChild); }
  bool IsLeaf() const { return LeftChild() == 0; }
  Byte* Entry(int i) const {
    return bytes_ + kPageHeaderBytes + static_cast<ptrdiff_t>(i - 1) * entryBytes();
  }
  int32_t Record(int i) const { return page_bytes::LoadI32(Entry(i) + kEntryRecord); }
  int32_t Child(int i) const {
    return i == 0 ? LeftChild() : page_bytes::LoadI32(Entry(i) + kEntryChild);
  }
  std::string_view Key(int i) const {
    const Byte* entry = Entry(i);
    return {reinterpret_cast<const char*>(entry + kEntryKey), entry[kEntryKeyLength]};
  }
  IndexEntry Unpacked(int i) const {
    IndexEntry out;
    const Byte* entry = Entry(i);
    out.record = page_bytes::LoadI32(entry + kEntryRecord);
    out.child = page_bytes::LoadI32(entry + kEntryChild);
    out.keyLength = entry[kEntryKeyLength];
    std::memcpy(out.key.data(), entry + kEntryKey, static_cast<size_t>(keyLength_));
    return out;
  }
  // The bytes a write-back or a copy of the page takes: 6 + n * (L + 9).
  int UsedBytes() const { return UsedPageBytes(Count(), keyLength_); }

  void SetCount(int count) const requires kWritable {
    bytes_[kPageCount] = static_cast<uint8_t>(count);
    bytes_[kPageCount + 1] = static_cast<uint8_t>(count >> 8);
  }
  void SetLeftChild(int32_t page) const requires kWritable {
    page_bytes::StoreI32(bytes_ + kPageLeftChild, page);
  }
  void SetChild(int i, int32_t page) const requires kWritable {
    if (i == 0) {
      SetLeftChild(page);
    } else {
      page_bytes::StoreI32(Entry(i) + kEntryChild, page);
    }
  }
  // An empty page with the given left child.
  void Clear(int32_t leftChild) const requires kWritable {
    SetCount(0);
    SetLeftChild(leftChild);
  }

 private:
  Byte* bytes_;
  int keyLength_;
};

using PackedPage = BasicPackedPage<uint8_t>;
using ConstPackedPage = BasicPackedPage<const uint8_t>;

// Key order: bytes as unsigned over the shorter length, then the shorter first; with duplicates
// equal keys are ordered by record number (signed). Returns <0, 0 or >0.
// Inline, eight or four bytes at a time: a descent makes a handful of these per page, on keys of
// a few bytes that often share their first bytes (numbers stored high byte first), where a
// library call costs more than the comparison. Bytes read as a number high byte first compare
// as they do. The wide reads stay within the shorter key.
namespace key_order {
inline uint64_t HighFirst8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}
inline uint32_t HighFirst4(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}
}  // namespace key_order

inline int CompareKeys(std::string_view a, std::string_view b) {
  size_t shorter = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
  for (; i + 8 <= shorter; i += 8) {
    uint64_t x = key_order::HighFirst8(a.data() + i);
    uint64_t y = key_order::HighFirst8(b.data() + i);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i + 4 <= shorter) {
    uint32_t x = key_order::HighFirst4(a.data() + i);
    uint32_t y = key_order::HighFirst4(b.data() + i);
    if (x != y) return x < y ? -1 : 1;
    i += 4;
  }
  for (; i < shorter; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

inline int CompareEntry(std::string_view key, int32_t record, std::string_view otherKey,
                        int32_t otherRecord, bool duplicates) {
  int c = CompareKeys(key, otherKey);
  if (c != 0 || !duplicates) return c;
  if (record == otherRecord) return 0;
  return record < otherRecord ? -1 : 1;
}

inline int CompareEntry(std::string_view key, int32_t record, const IndexEntry& entry,
                        bool duplicates) {
  return CompareEntry(key, record, entry.Key(), entry.record, duplicates);
}

// Where a page read from disk must stay: key length L, the highest page a child may name.
struct PageLimits {
  int keyLength = 0;
  int32_t pagesAllocated = 0;
};

// True when the bytes hold a usable page: at least its used bytes, a count in 1..62, every key
// length at most L, in an inner page every child in 1..pagesAllocated, in a leaf every child 0.
bool CheckPage(std::span<const uint8_t> bytes, const PageLimits& limits);

// --- Changes of packed pages. Positions are 1-based; counts stay within the buffer's room. ---

// A new entry (child 0) with the key cut to L; the bytes behind the key length are zero.
EntryBuffer NewEntry(int32_t record, std::string_view key, int keyLength);
// Entry i of the page as a lone entry.
EntryBuffer EntryOf(ConstPackedPage page, int i);
void SetEntryChild(EntryBuffer& entry, int32_t page);

// The entry goes in at `position`; the entries from there on move up by one.
void InsertAt(PackedPage page, int position, const EntryBuffer& entry);
// Entry `position` goes; the entries after it move down by one.
void RemoveAt(PackedPage page, int position);
// Entry `position` takes the record number and key of entry `from` of `source`; its child stays.
void TakeKey(PackedPage page, int position, ConstPackedPage source, int from);

// Two neighbours and the separator between them in the parent (whose child, the right page,
// stays): entries move across through the separator until the left page holds `leftCount`
// entries. The separator comes down to the receiving page and the entry next to it on the
// giving side goes up in its place.
void Redistribute(PackedPage left, PackedPage parent, int separator, PackedPage right,
                  int leftCount);
// The right page, after the separator, joins the left one; the caller removes the separator.
void Merge(PackedPage left, ConstPackedPage parent, int separator, ConstPackedPage right);
// Entries 1..keep stay, entry keep + 1 is returned to go up (its child the new right page),
// the rest move to the empty `right` page whose left child becomes the old child of that entry.
EntryBuffer SplitOff(PackedPage page, int keep, PackedPage right, int32_t rightPage);

}  // namespace kirva::keyed
