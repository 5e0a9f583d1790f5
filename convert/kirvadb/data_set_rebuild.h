// kirvadb rebuild: opens a version-2 data set (KIRVA_1..KIRVA_4 in the current directory of
// drive C:) as the data set's own open does, so that every file whose index file is absent or
// unusable gets its indexes built from its records, and closes it again. With `force` (and
// whenever the read-only check finds a problem) every file is rebuilt from its data file, so a
// damaged index that still opens is replaced too. A record the rebuild cannot put back (a key
// that collides, a slot whose first four bytes are damaged, a slot the end of the file cuts
// short) is listed with its file, record number and cause, and its bytes are kept in the
// file's .MSG; the rebuild then fails. A directory that lacks one of the four data files (and
// its .SAV) is refused: nothing is created or changed there.
#pragma once

#include <string>
#include <vector>

#include "convert/storage/data_set/data_set.h"

namespace kirva::storage {

struct DataSetRebuild {
  std::vector<std::string> lines;  // one per file, one per record left out, one per .MSG
  std::string error;               // why it failed; empty on success
  int left_out = 0;                // records the rebuild did not put back
  bool ok = false;
};

// The engine must not be running (the data set starts and stops it).
DataSetRebuild RebuildDataSet(DataSetOptions options = {}, bool force = false);

}  // namespace kirva::storage
