#include "platform/disk/dir_entry.h"

#include <cstring>

#include "platform/disk/byte_order.h"

namespace kirva::disk {

DirEntry DirEntry::Parse(const uint8_t* bytes) {
  DirEntry e;
  std::memcpy(e.name.data(), bytes, 11);
  e.attributes = bytes[11];
  std::memcpy(e.reserved.data(), bytes + 12, 10);
  e.time = GetLe16(bytes + 22);
  e.date = GetLe16(bytes + 24);
  e.firstCluster = GetLe16(bytes + 26);
  e.size = GetLe32(bytes + 28);
  return e;
}

void DirEntry::Store(uint8_t* bytes) const {
  std::memcpy(bytes, name.data(), 11);
  bytes[11] = attributes;
  std::memcpy(bytes + 12, reserved.data(), 10);
  PutLe16(bytes + 22, time);
  PutLe16(bytes + 24, date);
  PutLe16(bytes + 26, firstCluster);
  PutLe32(bytes + 28, size);
}

}  // namespace kirva::disk
