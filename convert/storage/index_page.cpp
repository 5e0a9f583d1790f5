#include "convert/storage/index_page.h"

#include <algorithm>
#include <cstring>


namespace kirva::keyed {

void IndexEntry::SetKey(std::string_view bytes) {
  size_t length = std::min<size_t>(bytes.size(), kMaxKeyLength);
  key.fill(0);
  std::memcpy(key.data(), bytes.data(), length);
  keyLength = static_cast<uint8_t>(length);
}

namespace {

// Pages are packed and unpacked on every cache miss: after one check of the whole length the
// fields are taken straight from the bytes.
int32_t LoadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void StoreI32(uint8_t* p, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Key fields are copied whole (32 bytes, a fixed-size move) where the buffer has room for that:
// the bytes beyond L are the next entry's, which the packing writes right after, or, when
// unpacking, land behind the key length where nothing reads them. Near the end of the buffer
// only the L bytes are copied.
void CopyKeyField(uint8_t* to, const uint8_t* from, int keyLength, const uint8_t* end) {
  if (end - to >= kMaxKeyLength) {
    std::memcpy(to, from, kMaxKeyLength);
  } else {
    std::memcpy(to, from, static_cast<size_t>(keyLength));
  }
}

void CopyKeyFrom(uint8_t* to, const uint8_t* from, int keyLength, const uint8_t* end) {
  if (end - from >= kMaxKeyLength) {
    std::memcpy(to, from, kMaxKeyLength);
  } else {
    std::memcpy(to, from, static_cast<size_t>(keyLength));
  }
}

}  // namespace

int PackPage(const IndexPage& page, int keyLength, std::span<uint8_t> out) {
  int used = UsedPageBytes(page.count, keyLength);
  if (page.count < 0 || page.count > kMaxEntries || keyLength < kMinKeyLength ||
      keyLength > kMaxKeyLength || out.size() < static_cast<size_t>(used))
    return 0;
  uint8_t* p = out.data();
  p[0] = static_cast<uint8_t>(page.count);
  p[1] = static_cast<uint8_t>(page.count >> 8);
  StoreI32(p + 2, page.leftChild);
  p += kPageHeaderBytes;
  const uint8_t* end = out.data() + out.size();
  for (int i = 1; i <= page.count; ++i, p += EntryBytes(keyLength)) {
    const IndexEntry& entry = page.Entry(i);
    StoreI32(p, entry.record);
    StoreI32(p + 4, entry.child);
    p[8] = entry.keyLength;
    CopyKeyField(p + 9, entry.key.data(), keyLength, end);
  }
  return used;
}

bool UnpackPage(std::span<const uint8_t> bytes, const PageLimits& limits, IndexPage& page) {
  if (bytes.size() < kPageHeaderBytes || limits.keyLength < kMinKeyLength ||
      limits.keyLength > kMaxKeyLength)
    return false;
  const uint8_t* p = bytes.data();
  int count = p[0] | p[1] << 8;
  int32_t left = LoadI32(p + 2);
  if (count < 1 || count > kMaxEntries) return false;
  if (left < 0 || left > limits.pagesAllocated) return false;
  if (bytes.size() < static_cast<size_t>(UsedPageBytes(count, limits.keyLength))) return false;
  bool leaf = left == 0;
  page.count = count;
  page.leftChild = left;
  p += kPageHeaderBytes;
  const uint8_t* end = bytes.data() + bytes.size();
  for (int i = 1; i <= count; ++i, p += EntryBytes(limits.keyLength)) {
    IndexEntry& entry = page.Entry(i);
    entry.record = LoadI32(p);
    entry.child = LoadI32(p + 4);
    int length = p[8];
    if (length > limits.keyLength) return false;
    if (leaf ? entry.child != 0 : (entry.child < 1 || entry.child > limits.pagesAllocated))
      return false;
    // The whole key field comes along, so that a page written back keeps its bytes.
    CopyKeyFrom(entry.key.data(), p + 9, limits.keyLength, end);
    entry.keyLength = static_cast<uint8_t>(length);
  }
  return true;
}

}  // namespace kirva::keyed
