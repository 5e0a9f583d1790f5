#include "platform/dos/file_mapping.h"

#include <sys/mman.h>

namespace dos {

FileMapping::~FileMapping() {
  if (bytes_ != nullptr) munmap(bytes_, length_);
}

bool FileMapping::Resize(size_t length) {
  if (length == 0) return false;
  void* moved = mremap(bytes_, length_, length, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return false;
  bytes_ = static_cast<uint8_t*>(moved);
  length_ = length;
  return true;
}

void FileMapping::Release() { madvise(bytes_, length_, MADV_DONTNEED); }

}  // namespace dos
