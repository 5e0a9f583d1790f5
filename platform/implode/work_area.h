// Places a routine's working state inside the caller's work buffer.
//
// The buffer may have any alignment; the state is constructed at the first suitably aligned
// address, so a work buffer needs sizeof(State) + alignof(State) bytes. States are trivially
// destructible, so nothing has to be torn down afterwards.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace kirva::implode_internal {

template <typename State>
constexpr size_t WorkAreaBytes() {
  return sizeof(State) + alignof(State);
}

template <typename State>
State* PlaceInWorkArea(void* work_buffer, size_t buffer_size) {
  static_assert(std::is_trivially_destructible_v<State>);
  void* at = work_buffer;
  size_t space = buffer_size;
  if (std::align(alignof(State), sizeof(State), at, space) == nullptr) return nullptr;
  return new (at) State;
}

}  // namespace kirva::implode_internal
