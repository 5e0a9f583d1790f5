// The free-memory figure that buffer sizing reads, standing for the DOS heap. It starts at the
// setting KIRVA_MEMORY (bytes; default 655360, enough that every size rule takes its largest
// value) and goes down by what callers reserve for their large buffers and up when they give it
// back, so "allocate while memory stays above ..." loops end as they did.
#pragma once

#include <cstdint>

namespace dos {

uint32_t FreeMemory();
// The heap is one block here: the same figure.
uint32_t LargestFreeBlock();

// False (nothing taken) when fewer bytes are free.
bool ReserveMemory(uint32_t bytes);
void ReleaseMemory(uint32_t bytes);
// Sets the total (tests; the setting otherwise) and drops every reservation.
void SetMemorySize(uint32_t bytes);

// A reservation that gives its bytes back when it goes.
class MemoryReservation {
 public:
  MemoryReservation() = default;
  explicit MemoryReservation(uint32_t bytes) : bytes_(ReserveMemory(bytes) ? bytes : 0), ok_(bytes_ == bytes) {}
  ~MemoryReservation() { ReleaseMemory(bytes_); }
  MemoryReservation(const MemoryReservation&) = delete;
  MemoryReservation& operator=(const MemoryReservation&) = delete;
  bool ok() const { return ok_; }

 private:
  uint32_t bytes_ = 0;
  bool ok_ = false;
};

}  // namespace dos
