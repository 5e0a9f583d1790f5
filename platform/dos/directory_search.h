// Directory search as DOS's find-first / find-next: a path whose last name may hold the
// wildcards '*' and '?', and an attribute mask. Normal entries always match; hidden, system and
// directory entries only when the mask has their bit; the volume label only when the mask is
// exactly kAttrVolumeLabel (then nothing else). No match is kNoMoreFiles; a missing directory
// kPathNotFound. The matches are taken when First runs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos/drive_backend.h"

namespace dos {

class DirectorySearch {
 public:
  DosError First(std::string_view pattern_path, uint8_t attribute_mask);
  // kNoMoreFiles after the last entry.
  DosError Next();
  // Valid after First or Next returned kOk.
  const DirEntry& entry() const { return matches_[index_]; }

 private:
  std::vector<DirEntry> matches_;
  size_t index_ = 0;
};

// Every match at once (empty on kNoMoreFiles).
DosResult<std::vector<DirEntry>> FindAll(std::string_view pattern_path, uint8_t attribute_mask);

}  // namespace dos
