/*
 * Keeps two sets of (type, first, second) entries in memory, one of IDs with their mappings and
 * one of marked values, beside a work file that is created empty and later deleted. Each type has
 * a column of two sorted runs that never share an entry: Insert appends rising entries to the long
 * run and puts the others in the short one, and AtLeast searches both and takes the lower answer.
 * Translating, mapping, marking and walking rest on these two. The outcome goes to last_result_,
 * where a duplicate still returns true.
 */
#include "convert/storage/temporary_index/temporary_index.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "convert/storage/keyed_file/dos_services.h"
#include "platform/dos/dos_files.h"

namespace kirva::storage {
namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
// The short run's length: an entry out of order moves at most this many, and a merge happens
// once in so many such entries.
constexpr std::size_t kRecentMost = 4096;

std::string IndexFileName(std::string_view base_name) { return std::string(base_name) + ".IDX"; }

}  // namespace

// For 200000 bytes f is 97, the second term rounds down to 0 and the result is 96. The floor of 4
// keeps the result at 3 or more, even for zero or negative memory.
int TemporaryIndexBuffers(std::int64_t memory) {
  std::int64_t f = memory / 2048;
  if (f < 4) f = 4;
  std::int64_t buffers = f - (8 * f) / 2048 - 1;
  if (buffers > 0x7FFFFFFF) buffers = 0x7FFFFFFF;
  return static_cast<int>(buffers);
}

TemporaryIndex::TemporaryIndex(std::string base_name, int buffer_count)
    : base_name_(std::move(base_name)), buffer_count_(buffer_count) {}

// Frees the entries but leaves the work file on disk; only CloseAndDelete removes it.
TemporaryIndex::~TemporaryIndex() = default;

// A second call returns at once, so a file made later under the same name is not deleted by it.
void TemporaryIndex::CloseAndDelete() {
  if (!open_) return;
  open_ = false;
  for (Index* index : {&ids_, &marks_}) {
    for (std::unique_ptr<Column>& column : *index) column.reset();
  }
  last_result_ = TreeResult::kOk;
  DeleteFileQuietly(IndexFileName(base_name_));
}

// Gives the lowest entry not below `from`, or a place with `found` false when there is none or the
// type has no column yet. The position holds only until the column next changes.
TemporaryIndex::Place TemporaryIndex::AtLeast(const Column* column, Pair from) {
  Place place;
  if (column == nullptr) return place;
  const std::deque<Pair>& sorted = column->sorted;
  // IDs are mostly handed out densely, one entry each: the entry of an ID then stands about as
  // far from the first as the IDs lie apart. The search starts there and widens in doubling steps
  // toward where the entry must be, so that it costs as many steps as the IDs missing on the way
  // have bits, not as the whole run has.
  auto in_sorted = sorted.end();
  if (!sorted.empty()) {
    const std::int64_t size = static_cast<std::int64_t>(sorted.size());
    // Subtracted in 64 bits, since two 32-bit IDs can lie further apart than 32 bits hold. The
    // guess only sets where the search starts; gaps or several entries for one ID make it longer,
    // not wrong.
    const std::int64_t guess = std::clamp<std::int64_t>(static_cast<std::int64_t>(from.first) - sorted.front().first, 0, size - 1);
    auto at = [&sorted](std::int64_t n) { return sorted.begin() + static_cast<std::ptrdiff_t>(n); };
    // Both statements hold once the loops below have ended. With firsts 10, 11, 13, 14, 20 and a
    // search from (14, 0), the guess is 4; entry 3 is not below `from`, so `low` and `high` become
    // 3, and entry 2 (13) ends the loop.
    std::int64_t low = guess;   // every entry before `low` is below `from`...
    std::int64_t high = guess;  // ...and the lower bound is at or before `high`
    if (*at(guess) < from) {
      low = guess + 1;
      for (std::int64_t step = 1; high < size && *at(high) < from; step *= 2) {
        low = high + 1;
        high = std::min(size, guess + step);
      }
    } else {
      for (std::int64_t step = 1; low > 0 && !(*at(low - 1) < from); step *= 2) {
        high = low - 1;
        low = std::max<std::int64_t>(0, guess - step);
      }
    }
    in_sorted = std::lower_bound(at(low), at(high), from);
  }
  auto in_recent = std::lower_bound(column->recent.begin(), column->recent.end(), from);
  const bool sorted_has = in_sorted != column->sorted.end();
  const bool recent_has = in_recent != column->recent.end();
  // The runs share no entry, so the two candidates are never equal and the smaller one is the
  // answer.
  if (recent_has && (!sorted_has || *in_recent < *in_sorted)) {
    place = {true, true, static_cast<std::size_t>(in_recent - column->recent.begin()), *in_recent};
  } else if (sorted_has) {
    place = {true, false, static_cast<std::size_t>(in_sorted - column->sorted.begin()), *in_sorted};
  }
  return place;
}

bool TemporaryIndex::Insert(Index& index, std::uint8_t type, Pair pair) {
  std::unique_ptr<Column>& slot = index[type];
  if (slot == nullptr) slot = std::make_unique<Column>();
  Column& column = *slot;
  last_result_ = TreeResult::kOk;
  // An entry above the ends of both runs cannot be a duplicate, so this path needs no search.
  // Testing the long run alone would miss an equal entry in the short one.
  if ((column.sorted.empty() || column.sorted.back() < pair) && (column.recent.empty() || column.recent.back() < pair)) {
    column.sorted.push_back(pair);
    return true;
  }
  if (std::binary_search(column.sorted.begin(), column.sorted.end(), pair) ||
      std::binary_search(column.recent.begin(), column.recent.end(), pair)) {
    last_result_ = TreeResult::kDuplicate;
    return true;
  }
  column.recent.insert(std::upper_bound(column.recent.begin(), column.recent.end(), pair), pair);
  // The merge builds a new deque and empties the short run, so any Place found earlier is void
  // after an insert.
  if (column.recent.size() >= kRecentMost) {
    std::deque<Pair> both;
    std::merge(column.sorted.begin(), column.sorted.end(), column.recent.begin(), column.recent.end(),
               std::back_inserter(both));
    column.sorted.swap(both);
    column.recent.clear();
  }
  return true;
}

// Changes the three arguments only on success, so a caller can walk by adding 1 to `second` and
// calling again.
bool TemporaryIndex::FindAtLeast(const Index& index, std::uint8_t& type, std::int32_t& first, std::int32_t& second) {
  Pair from{first, second};
  // The counter is an int because a type byte would wrap from 255 to 0 and never end the loop.
  for (int t = type; t < static_cast<int>(index.size()); ++t) {
    if (Place place = AtLeast(index[static_cast<std::size_t>(t)].get(), from); place.found) {
      type = static_cast<std::uint8_t>(t);
      first = place.pair.first;
      second = place.pair.second;
      last_result_ = TreeResult::kOk;
      return true;
    }
    // The asked first and second bound only the starting type; later types are searched from their
    // lowest entry.
    from = {kLowest, kLowest};
  }
  last_result_ = TreeResult::kNotFound;
  return false;
}

bool TemporaryIndex::TmPut(std::uint8_t type, std::int32_t id) { return Insert(ids_, type, {id, 0}); }

// Looks from second value 0 and must compare the ID, because AtLeast may give the entry of a
// higher one. `id` is overwritten only on success, and an ID that was put but not mapped gives 0.
bool TemporaryIndex::TmTranslate(std::uint8_t type, std::int32_t& id) {
  Place place = AtLeast(ids_[type].get(), {id, 0});
  if (!place.found || place.pair.first != id) {
    last_result_ = TreeResult::kNotFound;
    return false;
  }
  last_result_ = TreeResult::kOk;
  id = place.pair.second;
  return true;
}

// Replaces the entry that TmTranslate would find, or adds one when the ID has none, so no earlier
// TmPut is needed.
bool TemporaryIndex::TmSetMapping(std::uint8_t type, std::int32_t old_id, std::int32_t new_id) {
  Column* column = ids_[type].get();
  Place place = AtLeast(column, {old_id, 0});
  if (place.found && place.pair.first == old_id) {
    // The one entry of the old ID in its type keeps its place in the order whatever its new ID:
    // it is changed where it stands (the renumbering maps each ID once).
    auto entries_of_old = [old_id](const auto& run) {
      auto at = std::lower_bound(run.begin(), run.end(), Pair{old_id, kLowest});
      return std::find_if(at, run.end(), [old_id](const Pair& p) { return p.first != old_id; }) - at;
    };
    const Pair mapped{old_id, new_id};
    // With a single entry for the ID in both runs, its neighbours differ in `first`, so a new
    // `second` cannot break the order. With (17, 0) and (17, 230) both present it could, so the
    // found entry is erased and the mapping inserted afresh.
    if (entries_of_old(column->sorted) + entries_of_old(column->recent) == 1) {
      (place.in_recent ? column->recent[place.at] : column->sorted[place.at]) = mapped;
      last_result_ = TreeResult::kOk;
      return true;
    }
    if (place.in_recent) {
      column->recent.erase(column->recent.begin() + static_cast<std::ptrdiff_t>(place.at));
    } else {
      column->sorted.erase(column->sorted.begin() + static_cast<std::ptrdiff_t>(place.at));
    }
  }
  return Insert(ids_, type, {old_id, new_id});
}

bool TemporaryIndex::TmNextAtLeast(std::uint8_t& type, std::int32_t& first, std::int32_t& second) {
  return FindAtLeast(ids_, type, first, second);
}

bool TemporaryIndex::TmMark(std::int32_t value) { return Insert(marks_, kMarkType, {value, 0}); }

// The whole pair is compared because AtLeast gives the next higher mark when this one is absent.
bool TemporaryIndex::TmIsMarked(std::int32_t value) {
  Place place = AtLeast(marks_[kMarkType].get(), {value, 0});
  const bool marked = place.found && place.pair == Pair{value, 0};
  last_result_ = marked ? TreeResult::kOk : TreeResult::kNotFound;
  return marked;
}

// Searches with local copies, so the caller learns only whether such a mark exists, not its value.
bool TemporaryIndex::TmFindMarkAtLeast(std::int32_t value) {
  std::uint8_t type = kMarkType;
  std::int32_t first = value;
  std::int32_t second = 0;
  return FindAtLeast(marks_, type, first, second);
}

bool TemporaryIndex::TmClearMarks() {
  for (std::unique_ptr<Column>& column : marks_) column.reset();
  last_result_ = TreeResult::kOk;
  return true;
}

std::unique_ptr<TemporaryIndex> TmCreate(std::string_view base_name, std::int64_t memory) {
  int buffers = TemporaryIndexBuffers(memory);
  if (buffers <= 0) return nullptr;
  // Cut once, before the file is made, so that creation and later deletion use the same name.
  std::string name(base_name.substr(0, 79));
  dos::File file;
  if (file.Create(IndexFileName(name)) != dos::kOk) return nullptr;
  // The file is closed at once, as the table keeps no handle to it; if closing fails it is deleted
  // so that none is left behind.
  if (file.Close() != dos::kOk) {
    DeleteFileQuietly(IndexFileName(name));
    return nullptr;
  }
  return std::make_unique<TemporaryIndex>(std::move(name), buffers);
}

void TmDispose(std::unique_ptr<TemporaryIndex> table) {
  if (table != nullptr) table->CloseAndDelete();
}

}  // namespace kirva::storage
