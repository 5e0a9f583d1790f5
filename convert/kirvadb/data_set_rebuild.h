// kirvadb rebuild: opens a version-2 data set (KIRVA_1..KIRVA_4 in the current directory of
// drive C:) as the data set's own open does, so that every file whose index file is absent or
// unusable gets its indexes built from its records (a record whose key collides is taken out
// into the file's .MSG), and closes it again. A directory that lacks one of the four data files
// (and its .SAV) is refused: nothing is created or changed there.
#pragma once

#include <string>
#include <vector>

#include "convert/storage/data_set/data_set.h"

namespace kirva::storage {

struct DataSetRebuild {
  std::vector<std::string> lines;  // one per file, and one per new .MSG file
  std::string error;               // why it failed; empty on success
  bool ok = false;
};

// The engine must not be running (the data set starts and stops it).
DataSetRebuild RebuildDataSet(DataSetOptions options = {});

}  // namespace kirva::storage
