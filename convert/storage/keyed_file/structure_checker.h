// Checks the structure of a closed keyed record file straight from its bytes, without the
// engine: the data header, whole slots and the deleted-record chain; the index headers, whole
// rows, every B-tree (page fill 31..62 except the root, key order within and across pages, child
// ranges, equal leaf depth, key counts) and every free-page chain, and that each page is either
// in its tree or on its free chain. Every problem found is one line of text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kirva {

struct KeyedFileStructure {
  std::vector<std::string> problems;  // empty when the file is sound
  int32_t liveRecords = 0;
  std::vector<int32_t> entries;  // entries found in each index, index 1 first
  std::vector<bool> duplicates;  // each index header's duplicates flag, index 1 first
  bool ok() const { return problems.empty(); }
};

// `name` is a base name as for KfOpen. The file must not be open with unwritten changes.
KeyedFileStructure CheckKeyedFileStructure(std::string_view name);

// The data file's part of the same check only (header, whole slots, deleted-record chain); the
// index file is not read, for a file whose index file is absent.
KeyedFileStructure CheckKeyedDataStructure(std::string_view name);

}  // namespace kirva
