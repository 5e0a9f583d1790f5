#include "tools/backup/engines/work_buffer.h"

#include <new>

namespace kirva {

bool WorkBuffer::Allocate(size_t size, size_t heap_share) {
  Free();
  if (dos::LargestFreeBlock() < heap_share) return false;
  // Held in a local until the bytes exist: if the allocation below fails, returning gives the
  // reservation back and the buffer stays empty with size 0.
  auto reservation = std::make_unique<dos::MemoryReservation>(static_cast<uint32_t>(heap_share));
  if (!reservation->ok()) return false;
  data_.reset(new (std::nothrow) uint8_t[size]);
  if (data_ == nullptr) return false;
  size_ = size;
  reservation_ = std::move(reservation);
  return true;
}

void WorkBuffer::Free() {
  data_.reset();
  size_ = 0;
  reservation_.reset();
}

}  // namespace kirva
