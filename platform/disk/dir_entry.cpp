/*
 * Converts directory entries between their 32 disk bytes and DirEntry, field by field at matching
 * offsets.
 */
#include "platform/disk/dir_entry.h"

#include <cstring>

namespace kirva::disk {

DirEntry DirEntry::Parse(ConstBytes bytes) {
  DirEntry e;
  // A short buffer yields the default entry, whose zero first name byte equals kEntryEnd.
  if (bytes.size() < kDirEntryBytes) return e;
  std::memcpy(e.name.data(), bytes.data(), 11);
  e.attributes = bytes[11];
  std::memcpy(e.reserved.data(), bytes.data() + 12, 10);
  e.time = ReadU16(bytes, 22).value_or(0);
  e.date = ReadU16(bytes, 24).value_or(0);
  e.firstCluster = ReadU16(bytes, 26).value_or(0);
  e.size = ReadU32(bytes, 28).value_or(0);
  return e;
}

void DirEntry::Store(Bytes bytes) const {
  if (bytes.size() < kDirEntryBytes) return;
  std::memcpy(bytes.data(), name.data(), 11);
  bytes[11] = attributes;
  // Writing back the bytes kept by Parse lets an entry be changed without losing them.
  std::memcpy(bytes.data() + 12, reserved.data(), 10);
  WriteU16(bytes, 22, time);
  WriteU16(bytes, 24, date);
  WriteU16(bytes, 26, firstCluster);
  WriteU32(bytes, 28, size);
}

}  // namespace kirva::disk
