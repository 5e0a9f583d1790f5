#include "convert/storage/keyed_file/index_page.h"

#include <algorithm>

namespace kirva::keyed {

using page_bytes::LoadI32;
using page_bytes::StoreI32;

namespace {

size_t Span(int entries, int keyLength) {
  return static_cast<size_t>(entries) * static_cast<size_t>(EntryBytes(keyLength));
}

// The entry at `to` becomes a copy of the one at `from`, each in a page or on its own.
void CopyEntry(uint8_t* to, const uint8_t* from, int keyLength) {
  std::memcpy(to, from, static_cast<size_t>(EntryBytes(keyLength)));
}

// The record number and key of an entry, leaving its child.
void CopyRecordAndKey(uint8_t* to, const uint8_t* from, int keyLength) {
  std::memcpy(to + kEntryRecord, from + kEntryRecord, 4);
  std::memcpy(to + kEntryKeyLength, from + kEntryKeyLength, static_cast<size_t>(1 + keyLength));
}

}  // namespace

bool CheckPage(std::span<const uint8_t> bytes, const PageLimits& limits) {
  if (bytes.size() < kPageHeaderBytes || limits.keyLength < kMinKeyLength ||
      limits.keyLength > kMaxKeyLength)
    return false;
  ConstPackedPage page(bytes.data(), limits.keyLength);
  int count = page.Count();
  int32_t left = page.LeftChild();
  if (count < 1 || count > kMaxEntries) return false;
  if (left < 0 || left > limits.pagesAllocated) return false;
  if (bytes.size() < static_cast<size_t>(page.UsedBytes())) return false;
  const uint8_t* entry = page.Entry(1);
  const size_t step = static_cast<size_t>(page.entryBytes());
  bool leaf = left == 0;
  for (int i = 0; i < count; ++i, entry += step) {
    if (entry[kEntryKeyLength] > limits.keyLength) return false;
    int32_t child = LoadI32(entry + kEntryChild);
    if (leaf ? child != 0 : (child < 1 || child > limits.pagesAllocated)) return false;
  }
  return true;
}

EntryBuffer NewEntry(int32_t record, std::string_view key, int keyLength) {
  EntryBuffer entry{};
  size_t length = std::min<size_t>(key.size(), static_cast<size_t>(keyLength));
  StoreI32(entry.data() + kEntryRecord, record);
  entry[kEntryKeyLength] = static_cast<uint8_t>(length);
  std::memcpy(entry.data() + kEntryKey, key.data(), length);
  return entry;
}

EntryBuffer EntryOf(ConstPackedPage page, int i) {
  EntryBuffer entry;
  CopyEntry(entry.data(), page.Entry(i), page.keyLength());
  return entry;
}

void SetEntryChild(EntryBuffer& entry, int32_t page) {
  StoreI32(entry.data() + kEntryChild, page);
}

void InsertAt(PackedPage page, int position, const EntryBuffer& entry) {
  int count = page.Count();
  int L = page.keyLength();
  std::memmove(page.Entry(position + 1), page.Entry(position), Span(count - position + 1, L));
  CopyEntry(page.Entry(position), entry.data(), L);
  page.SetCount(count + 1);
}

void RemoveAt(PackedPage page, int position) {
  int count = page.Count();
  std::memmove(page.Entry(position), page.Entry(position + 1),
               Span(count - position, page.keyLength()));
  page.SetCount(count - 1);
}

void TakeKey(PackedPage page, int position, ConstPackedPage source, int from) {
  CopyRecordAndKey(page.Entry(position), source.Entry(from), page.keyLength());
}

void Redistribute(PackedPage left, PackedPage parent, int separator, PackedPage right,
                  int leftCount) {
  const int L = left.keyLength();
  const int m = left.Count();
  const int n = right.Count();
  uint8_t* between = parent.Entry(separator);
  if (leftCount < m) {
    // The left page gives k: the separator comes down as the right page's k-th entry, with the
    // right page's old left child; the left page's entries after leftCount + 1 go before it, and
    // entry leftCount + 1 goes up, its child becoming the right page's left child.
    int k = m - leftCount;
    std::memmove(right.Entry(k + 1), right.Entry(1), Span(n, L));
    CopyEntry(right.Entry(k), between, L);
    right.SetChild(k, right.LeftChild());
    std::memcpy(right.Entry(1), left.Entry(leftCount + 2), Span(k - 1, L));
    right.SetLeftChild(left.Child(leftCount + 1));
    CopyRecordAndKey(between, left.Entry(leftCount + 1), L);
    right.SetCount(n + k);
    left.SetCount(leftCount);
  } else if (leftCount > m) {
    // The left page takes k: the separator comes down after its entries, with the right page's
    // left child, followed by the right page's first k - 1; the right page's k-th goes up.
    int k = leftCount - m;
    CopyEntry(left.Entry(m + 1), between, L);
    left.SetChild(m + 1, right.LeftChild());
    std::memcpy(left.Entry(m + 2), right.Entry(1), Span(k - 1, L));
    CopyRecordAndKey(between, right.Entry(k), L);
    right.SetLeftChild(right.Child(k));
    std::memmove(right.Entry(1), right.Entry(k + 1), Span(n - k, L));
    right.SetCount(n - k);
    left.SetCount(leftCount);
  }
}

void Merge(PackedPage left, ConstPackedPage parent, int separator, ConstPackedPage right) {
  const int L = left.keyLength();
  const int m = left.Count();
  const int n = right.Count();
  CopyEntry(left.Entry(m + 1), parent.Entry(separator), L);
  left.SetChild(m + 1, right.LeftChild());
  std::memcpy(left.Entry(m + 2), right.Entry(1), Span(n, L));
  left.SetCount(m + 1 + n);
}

EntryBuffer SplitOff(PackedPage page, int keep, PackedPage right, int32_t rightPage) {
  const int L = page.keyLength();
  const int count = page.Count();
  EntryBuffer up = EntryOf(page, keep + 1);
  SetEntryChild(up, rightPage);
  right.Clear(page.Child(keep + 1));
  std::memcpy(right.Entry(1), page.Entry(keep + 2), Span(count - keep - 1, L));
  right.SetCount(count - keep - 1);
  page.SetCount(keep);
  return up;
}

}  // namespace kirva::keyed
