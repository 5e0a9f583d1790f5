// The expanded-memory page heap: blocks of up to 32 KB inside expanded-memory pages, mapped into
// the page frame when touched. This platform has no expanded-memory manager, so EmsStart finds
// none and the heap stays off: EmsAvailable is false and the engine uses conventional buffers.
// Calls that need a started heap go to the error hook (error 50); with no hook installed the
// program writes "EMSHeap: error 50" on standard output and ends with exit code 0.
#pragma once

#include <cstdint>
#include <functional>

namespace kirva::ems {

// A block: physical-page and offset parts of a far pointer into the page frame; 0 = none.
using EmsBlock = uint32_t;

inline constexpr uint32_t kMaxBlockBytes = 32768;
inline constexpr int kErrorNotStarted = 50;
inline constexpr int kErrorSizeTooLarge = 120;
inline constexpr int kErrorFreeBlockZero = 130;

// Looks for the manager and takes its pages; false when there is none (always, here).
bool EmsStart(int reserve);
// Gives every handle back; harmless when off.
void EmsStop();
bool EmsAvailable();

// A block of `size` bytes (1..32768) rounded up to 64, or 0 when no space is left.
EmsBlock EmsAllocate(uint32_t size);
void EmsFree(EmsBlock block, uint32_t size);
// The block's bytes in the page frame; valid until another block is mapped.
uint8_t* EmsMap(EmsBlock block);
void EmsSaveContext();
void EmsRestoreContext();

// Receives the heap's error numbers; the default writes the line and ends the program.
using EmsErrorHook = std::function<void(int error)>;
void EmsSetErrorHook(EmsErrorHook hook);

}  // namespace kirva::ems
