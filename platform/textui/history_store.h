// The history lists of input lines, by list number: each keeps the latest distinct texts,
// newest first, at most kHistoryDepth of them, for as long as the program runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace textui {

inline constexpr size_t kHistoryDepth = 20;

// Adds a text to list `id` (an empty text is not kept; an equal older entry moves to the front).
void HistoryAdd(uint16_t id, const std::string& text);
// The texts of list `id`, newest first.
const std::vector<std::string>& HistoryList(uint16_t id);
void HistoryClear();

}  // namespace textui
