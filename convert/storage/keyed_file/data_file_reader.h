// Reads the records of a keyed record file from its data file alone, read-only, without the
// engine and without the index file: for files whose index file is absent (a data set left as
// its data files, whose indexes are built when it is next opened). Nothing is ever written.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos/dos_files.h"

namespace kirva {

class DataFileReader {
 public:
  // Opens name.DAT (`name` a base name as for KfOpen) and reads its header; false when the file
  // does not open or its header cannot describe slots. error() tells the DOS error (or 0 for a
  // header that is not usable).
  bool Open(std::string_view name);
  // Reads record `record_number` (1..allocated) into `slot` (the record length); false when
  // the slot cannot be read whole.
  bool Read(std::int32_t record_number, std::span<std::uint8_t> slot);

  std::int32_t record_length() const { return record_length_; }
  std::int32_t allocated() const { return allocated_; }
  int index_count() const { return index_count_; }
  bool in_use() const { return in_use_; }
  dos::DosError error() const { return error_; }

 private:
  dos::File file_;
  std::int32_t record_length_ = 0;
  std::int32_t allocated_ = 0;
  int index_count_ = 0;
  bool in_use_ = false;
  dos::DosError error_ = dos::kOk;
};

}  // namespace kirva
