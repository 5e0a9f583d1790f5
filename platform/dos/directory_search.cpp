/*
 * Searches a directory by listing the parent of the given path and filtering the entries by name
 * pattern and attribute mask. FindAll does this in one pass. First keeps its result and Next only
 * moves an index through it, so changes on the disk do not alter a search already begun.
 */
#include "platform/dos/directory_search.h"

#include "platform/dos/dos_name.h"
#include "platform/dos/dos_state.h"

namespace dos {

namespace {

bool AttributesMatch(uint8_t attributes, uint8_t mask) {
  if (mask == kAttrVolumeLabel) return (attributes & kAttrVolumeLabel) != 0;
  if (attributes & kAttrVolumeLabel) return false;
  const uint8_t special = attributes & (kAttrHidden | kAttrSystem | kAttrDirectory);
  // Every special bit of the entry must be in the mask: a hidden directory needs both bits. Other
  // bits, such as read-only, do not count.
  return (special & ~mask) == 0;
}

}  // namespace

DosResult<std::vector<DirEntry>> FindAll(std::string_view pattern_path, uint8_t attribute_mask) {
  using R = std::vector<DirEntry>;
  return detail::OnPath(pattern_path, true, [&](const detail::Resolved& r) -> DosResult<R> {
    // A bare directory or drive ("C:", "C:\") searches for nothing; DOS wants a name.
    if (r.path.is_root()) return Fail<R>(kNoMoreFiles);
    const std::string pattern = r.path.names.back();
    const auto listed = r.backend->List(r.path.Parent());
    // The listing is of the parent, so a missing file here means a missing directory on the way to
    // the pattern.
    if (!listed.ok()) return Fail<R>(listed.error == kFileNotFound ? kPathNotFound : listed.error);
    R matches;
    for (const DirEntry& entry : listed.value) {
      const bool label = (entry.attributes & kAttrVolumeLabel) != 0;
      // A label's name may hold blanks and no dot; only a pattern of wildcards alone meets it.
      const bool name_matches = label ? pattern.find_first_not_of("*?.") == std::string::npos
                                      : MatchesDosPattern(entry.name, pattern);
      if (name_matches && AttributesMatch(entry.attributes, attribute_mask)) matches.push_back(entry);
    }
    if (matches.empty()) return Fail<R>(kNoMoreFiles);
    return DosResult<R>{std::move(matches), kOk};
  });
}

DosError DirectorySearch::First(std::string_view pattern_path, uint8_t attribute_mask) {
  auto found = FindAll(pattern_path, attribute_mask);
  matches_ = std::move(found.value);
  index_ = 0;
  return found.error;
}

DosError DirectorySearch::Next() {
  // Adding 1 on the left also covers an empty list, where size() - 1 would wrap round. With one
  // match, 0 + 1 >= 1 ends the search, and further calls end here too.
  if (index_ + 1 >= matches_.size()) {
    matches_.clear();
    index_ = 0;
    return kNoMoreFiles;
  }
  ++index_;
  return kOk;
}

}  // namespace dos
