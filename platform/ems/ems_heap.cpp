#include "platform/ems/ems_heap.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kirva::ems {
namespace {

struct Heap {
  bool available = false;
  EmsErrorHook hook;
};

Heap& State() {
  static Heap heap;
  return heap;
}

void Error(int error) {
  if (State().hook) {
    State().hook(error);
    return;
  }
  std::printf("EMSHeap: error %d\n", error);
  std::fflush(stdout);
  std::exit(0);
}

// Every operation on blocks needs a started heap.
bool Started() {
  if (State().available) return true;
  Error(kErrorNotStarted);
  return false;
}

}  // namespace

bool EmsStart(int reserve) {
  (void)reserve;
  // A manager announces itself through interrupt 67h and the device "EMMXXXX0"; this platform has
  // neither, so the heap stays off and takes nothing.
  State().available = false;
  return false;
}

void EmsStop() { State().available = false; }

bool EmsAvailable() { return State().available; }

EmsBlock EmsAllocate(uint32_t size) {
  if (!Started()) return 0;
  if (size > kMaxBlockBytes) Error(kErrorSizeTooLarge);
  return 0;
}

void EmsFree(EmsBlock block, uint32_t size) {
  (void)size;
  if (!Started()) return;
  if (block == 0) Error(kErrorFreeBlockZero);
}

uint8_t* EmsMap(EmsBlock block) {
  (void)block;
  if (!Started()) return nullptr;
  return nullptr;
}

void EmsSaveContext() { (void)Started(); }
void EmsRestoreContext() { (void)Started(); }

void EmsSetErrorHook(EmsErrorHook hook) { State().hook = std::move(hook); }

}  // namespace kirva::ems
