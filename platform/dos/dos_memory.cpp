/*
 * Keeps a running figure of free memory, a total less what callers have reserved; nothing is
 * allocated here.
 */
#include "platform/dos/dos_memory.h"

#include <cstdlib>
#include <string>

namespace dos {

namespace {

constexpr uint32_t kDefaultMemory = 655360;

struct Heap {
  uint32_t total;
  uint32_t reserved = 0;
};

// The whole text must be a decimal number that fits 32 bits; "640K" gives the default.
uint32_t MemorySetting() {
  const char* text = std::getenv("KIRVA_MEMORY");
  if (text == nullptr || *text == '\0') return kDefaultMemory;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || value > 0xFFFFFFFFull) return kDefaultMemory;
  return uint32_t(value);
}

Heap& GetHeap() {
  static Heap heap{MemorySetting()};
  return heap;
}

}  // namespace

uint32_t FreeMemory() { return GetHeap().total - GetHeap().reserved; }
uint32_t LargestFreeBlock() { return FreeMemory(); }

bool ReserveMemory(uint32_t bytes) {
  if (bytes > FreeMemory()) return false;
  GetHeap().reserved += bytes;
  return true;
}

void ReleaseMemory(uint32_t bytes) {
  Heap& heap = GetHeap();
  // Giving back more than is reserved stops at zero, so free memory never exceeds the total.
  heap.reserved -= bytes < heap.reserved ? bytes : heap.reserved;
}

void SetMemorySize(uint32_t bytes) { GetHeap() = Heap{bytes}; }

}  // namespace dos
