#include "convert/storage/index_page.h"

#include <algorithm>
#include <cstring>

#include "common/byte_fields.h"

namespace kirva::keyed {

void IndexEntry::SetKey(std::string_view bytes) {
  size_t length = std::min<size_t>(bytes.size(), kMaxKeyLength);
  key.fill(0);
  std::memcpy(key.data(), bytes.data(), length);
  keyLength = static_cast<uint8_t>(length);
}

int CompareKeys(std::string_view a, std::string_view b) {
  size_t shorter = std::min(a.size(), b.size());
  int c = shorter == 0 ? 0 : std::memcmp(a.data(), b.data(), shorter);
  if (c != 0) return c;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareEntry(std::string_view key, int32_t record, const IndexEntry& entry, bool duplicates) {
  int c = CompareKeys(key, entry.Key());
  if (c != 0 || !duplicates) return c;
  if (record == entry.record) return 0;
  return record < entry.record ? -1 : 1;
}

int PackPage(const IndexPage& page, int keyLength, std::span<uint8_t> out) {
  ByteWriter writer(out);
  writer.U16(static_cast<uint16_t>(page.count));
  writer.I32(page.leftChild);
  for (int i = 1; i <= page.count; ++i) {
    const IndexEntry& entry = page.Entry(i);
    writer.I32(entry.record);
    writer.I32(entry.child);
    writer.U8(entry.keyLength);
    writer.Raw({reinterpret_cast<const char*>(entry.key.data()), static_cast<size_t>(keyLength)});
  }
  return writer.ok() ? static_cast<int>(writer.position()) : 0;
}

bool UnpackPage(std::span<const uint8_t> bytes, const PageLimits& limits, IndexPage& page) {
  ByteReader reader(bytes);
  int count = reader.U16();
  int32_t left = reader.I32();
  if (!reader.ok() || count < 1 || count > kMaxEntries) return false;
  if (left < 0 || left > limits.pagesAllocated) return false;
  if (reader.remaining() < static_cast<size_t>(count) * EntryBytes(limits.keyLength)) return false;
  bool leaf = left == 0;
  page.count = count;
  page.leftChild = left;
  for (int i = 1; i <= count; ++i) {
    IndexEntry& entry = page.Entry(i);
    entry.record = reader.I32();
    entry.child = reader.I32();
    int length = reader.U8();
    if (length > limits.keyLength) return false;
    if (leaf ? entry.child != 0 : (entry.child < 1 || entry.child > limits.pagesAllocated))
      return false;
    // The remaining length was checked above for all entries.
    entry.key.fill(0);
    std::memcpy(entry.key.data(), bytes.data() + reader.position(), static_cast<size_t>(length));
    reader.Skip(static_cast<size_t>(limits.keyLength));
    entry.keyLength = static_cast<uint8_t>(length);
  }
  return reader.ok();
}

}  // namespace kirva::keyed
