// The converter's temporary ID table: which (record type, ID) pairs exist and the new ID each
// is mapped to (index 1), and a separate set of marked values (index 0). Entries are (type byte,
// first long, second long), ordered by type (unsigned) then the two longs (signed); two entries
// are the same only when all three fields are. TmCreate makes the work file base name + ".IDX"
// anew and TmDispose deletes it; the entries themselves are held in memory, per index and type
// in sorted arrays, so that a look-up is one search of the IDs of its type whatever the set's
// size. Every operation keeps its last result; callers tell only success from duplicate.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kirva::storage {

inline constexpr std::uint8_t kMarkType = 14;

// Results of the table's operations; callers tell only success and duplicate.
enum class TreeResult {
  kOk,
  kDuplicate,  // an equal entry is already in the index
  kNotFound,   // no entry stands in the asked relation
};

// Page buffers a paged table would get when `memory` bytes are offered: f = memory div 2048 (at
// least 4), then f - (8 f) div 2048 - 1. The table is made only when this is above 0.
int TemporaryIndexBuffers(std::int64_t memory);

class TemporaryIndex {
 public:
  TemporaryIndex(std::string base_name, int buffer_count);
  ~TemporaryIndex();
  TemporaryIndex(const TemporaryIndex&) = delete;
  TemporaryIndex& operator=(const TemporaryIndex&) = delete;

  bool TmPut(std::uint8_t type, std::int32_t id);
  bool TmTranslate(std::uint8_t type, std::int32_t& id);
  bool TmSetMapping(std::uint8_t type, std::int32_t old_id, std::int32_t new_id);
  bool TmNextAtLeast(std::uint8_t& type, std::int32_t& first, std::int32_t& second);
  bool TmMark(std::int32_t value);
  bool TmIsMarked(std::int32_t value);
  bool TmFindMarkAtLeast(std::int32_t value);
  bool TmClearMarks();

  TreeResult last_result() const { return last_result_; }
  bool is_open() const { return open_; }
  const std::string& base_name() const { return base_name_; }
  int buffer_count() const { return buffer_count_; }

  // Deletes the work file and forgets every entry; what TmDispose does.
  void CloseAndDelete();

 private:
  // (first, second) of one entry; the type is the column it stands in.
  struct Pair {
    std::int32_t first = 0;
    std::int32_t second = 0;
    friend auto operator<=>(const Pair&, const Pair&) = default;
  };
  // The entries of one type in one index: a long sorted run that takes every entry above its
  // last at its end (IDs mostly come in rising order), and a short sorted one for the others,
  // merged into the long one whenever it fills. The long one is a deque, so that growing never
  // copies it.
  struct Column {
    std::deque<Pair> sorted;
    std::vector<Pair> recent;
  };
  // Where an entry stands: in the long run (`in_recent` false) or the short one, at `at`.
  struct Place {
    bool found = false;
    bool in_recent = false;
    std::size_t at = 0;
    Pair pair;
  };
  // A column per type byte, made when the type's first entry comes.
  using Index = std::array<std::unique_ptr<Column>, 256>;

  static Place AtLeast(const Column* column, Pair from);
  bool Insert(Index& index, std::uint8_t type, Pair pair);
  // The first entry at or above (type, first, second), of this type or a later one.
  bool FindAtLeast(const Index& index, std::uint8_t& type, std::int32_t& first, std::int32_t& second);

  std::string base_name_;
  int buffer_count_;
  TreeResult last_result_ = TreeResult::kOk;
  bool open_ = true;
  Index marks_;
  Index ids_;
};

// A new table with base name + ".IDX" created anew (an old file is replaced), or none when the
// buffers or the file cannot be had. The base name is cut to 79 characters.
std::unique_ptr<TemporaryIndex> TmCreate(std::string_view base_name, std::int64_t memory);

// Deletes the table's file and frees the table.
void TmDispose(std::unique_ptr<TemporaryIndex> table);

}  // namespace kirva::storage
