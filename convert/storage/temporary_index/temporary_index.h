// The converter's temporary ID table: which (record type, ID) pairs exist and the new ID each
// is mapped to (index 1), and a separate set of marked values (index 0), kept in a temporary
// B-tree file (base name + ".IDX") that TmCreate makes anew and TmDispose deletes. Entries are
// (type byte, first long, second long), ordered by type (unsigned) then the two longs (signed).
// Every operation keeps the engine's last result; callers tell only success from duplicate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/storage/temporary_index/temporary_btree.h"

namespace kirva::storage {

inline constexpr std::uint8_t kMarkType = 14;

// Page buffers the table's engine gets when `memory` bytes are offered: f = memory div 2048 (at
// least 4), then f - (8 f) div 2048 - 1.
int TemporaryIndexBuffers(std::int64_t memory);

class TemporaryIndex {
 public:
  TemporaryIndex(std::string base_name, std::unique_ptr<TemporaryBTree> tree);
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
  int buffer_count() const { return tree_->buffer_count(); }

  // Closes the file and deletes it; what TmDispose does.
  void CloseAndDelete();

 private:
  bool Insert(int index, std::uint8_t type, std::int32_t first, std::int32_t second);
  bool LookUp(std::uint8_t type, std::int32_t& id);
  void Changed();  // the ID table changed: every remembered translation is forgotten
  bool FindAtLeast(int index, std::uint8_t& type, std::int32_t& first, std::int32_t& second);

  std::string base_name_;
  std::unique_ptr<TemporaryBTree> tree_;
  TreeResult last_result_ = TreeResult::kOk;
  bool open_ = true;

  // Translations met since the ID table last changed, by a hash of (type, ID): the renumbering
  // translates the same few thousand IDs hundreds of thousands of times while the table stands
  // still. An answer counts only while its generation is the table's.
  struct Remembered {
    std::uint32_t generation = 0;
    std::int32_t id = 0;
    std::int32_t new_id = 0;
    std::uint8_t type = 0;
    bool found = false;
    TreeResult result = TreeResult::kOk;
  };
  static constexpr std::size_t kRememberedBits = 15;
  std::vector<Remembered> remembered_;
  std::uint32_t generation_ = 1;  // 0 marks an empty entry
};

// A new table in base name + ".IDX" (created anew, an old file is replaced), or none when the
// buffers or the file cannot be had. The base name is cut to 79 characters.
std::unique_ptr<TemporaryIndex> TmCreate(std::string_view base_name, std::int64_t memory);

// Closes and deletes the table's file and frees the table.
void TmDispose(std::unique_ptr<TemporaryIndex> table);

}  // namespace kirva::storage
