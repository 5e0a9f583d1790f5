// A read-only check of a version-2 data set (KIRVA_1..KIRVA_4 in one directory): every file
// opens read-only (a file that would need a rebuild fails the check; nothing is ever rebuilt or
// written); its data header matches its slots and its deleted chain; every B-tree is sound
// (page fill, key order, equal leaf depth, child ranges, free-page chain, whole rows, the key
// count in its header); every index entry points to a live record of the right kind whose key
// builds to that entry, and every live record has all its entries. A file whose index file is
// absent (a data set left as its data files) has its data file and records checked, and the
// keys its records would get, which must not collide; its indexes are built at the next open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kirva::storage {

struct DataSetCheck {
  std::vector<std::string> lines;  // one per file and per index, problems indented below
  bool ok = true;
  int files_without_indexes = 0;  // files checked from their data file alone
};

// `path_prefix` goes before "KIRVA_n" ("" or a directory with its separator). The engine must
// be started.
DataSetCheck CheckDataSet(const std::string& path_prefix);

// Why the file `name` ("KIRVA_n" with its prefix) did not open with engine error `code`, in words
// a person looking after the data set can act on: a missing .DAT, the .SAV of a rebuild that was
// cut short, a file left in use, or the error's message text.
std::string OpenFailureText(const std::string& name, std::uint16_t code);

}  // namespace kirva::storage
