// The help viewer's history of the last eight topics: entry 1 is the topic on display, empty
// entries hold 0, so going back past the oldest topic reaches topic 0, the topic list.
#pragma once

#include <array>
#include <cstdint>

namespace kirva::help {

class HelpHistory {
 public:
  static constexpr int kSize = 8;

  // Forgets everything and puts `topic` into entry 1.
  void Reset(std::uint16_t topic);
  // Moves entries 1-7 to 2-8 (the oldest is dropped) and puts `topic` into entry 1.
  void Push(std::uint16_t topic);
  // Moves entries 2-8 to 1-7, empties entry 8 and returns the new entry 1.
  std::uint16_t Pop();

  std::uint16_t current() const { return entries_[0]; }
  // Entry `i`, from 1.
  std::uint16_t entry(int i) const { return entries_[i - 1]; }

 private:
  std::array<std::uint16_t, kSize> entries_{};
};

}  // namespace kirva::help
