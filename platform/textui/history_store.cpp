/*
 * Holds the history lists in one static map that is created on first use and shared by all
 * callers.
 */
#include "platform/textui/history_store.h"

#include <algorithm>
#include <map>

namespace textui {

namespace {

std::map<uint16_t, std::vector<std::string>>& Lists() {
  static std::map<uint16_t, std::vector<std::string>> lists;
  return lists;
}

}  // namespace

void HistoryAdd(uint16_t id, const std::string& text) {
  if (text.empty()) return;
  auto& list = Lists()[id];
  auto it = std::find(list.begin(), list.end(), text);
  // Erasing first keeps entries distinct: adding c to a, b, c gives c, a, b.
  if (it != list.end()) list.erase(it);
  list.insert(list.begin(), text);
  if (list.size() > kHistoryDepth) list.resize(kHistoryDepth);
}

// An unknown id gets an empty list here. The reference is to the live list, so later additions
// show through it.
const std::vector<std::string>& HistoryList(uint16_t id) { return Lists()[id]; }

void HistoryClear() { Lists().clear(); }

}  // namespace textui
