/*
 * Shifts a fixed array so that index 0 stays the current topic.
 */
#include "tools/help/help_history.h"

#include <algorithm>

namespace kirva::help {

void HelpHistory::Reset(std::uint16_t topic) {
  entries_.fill(0);
  entries_[0] = topic;
}

void HelpHistory::Push(std::uint16_t topic) {
  // The ranges overlap; copying forwards would spread entry 1 over the whole array.
  std::copy_backward(entries_.begin(), entries_.end() - 1, entries_.end());
  entries_[0] = topic;
}

std::uint16_t HelpHistory::Pop() {
  std::copy(entries_.begin() + 1, entries_.end(), entries_.begin());
  entries_[kSize - 1] = 0;
  return entries_[0];
}

}  // namespace kirva::help
