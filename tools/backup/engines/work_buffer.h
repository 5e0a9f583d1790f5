// The work buffer an engine hands to implode or explode: allocated once per run, only when the
// largest free block of memory (the DOS layer's free-memory figure) holds the buffer's share of
// the DOS heap, and that share counted against the figure while it lives. The bytes the routine
// needs from the host may be more than that share; they come from the host's own memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dos/dos_memory.h"

namespace kirva {

class WorkBuffer {
 public:
  WorkBuffer() = default;
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  ~WorkBuffer() { Free(); }

  // False, allocating nothing, when the largest free block is smaller than `heap_share` (or
  // the allocation fails); otherwise `size` bytes. A buffer already held is freed first.
  bool Allocate(size_t size, size_t heap_share);
  bool Allocate(size_t size) { return Allocate(size, size); }
  void Free();

  uint8_t* data() { return data_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  std::unique_ptr<dos::MemoryReservation> reservation_;
};

}  // namespace kirva
