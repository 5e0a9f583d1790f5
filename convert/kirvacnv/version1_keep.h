// The keep directory of a conversion run. The conversion consumes the version-1 files (they are
// gone from the data-set directory once converted), but none is deleted: each is moved into a
// subdirectory of the current directory, V1KEEP, so that a run that ends early loses nothing.
// A keep directory of an earlier run that still holds files is never reused: the run takes the
// first of V1KEEP, V1KEEP.001 ... V1KEEP.999 that does not exist or is empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"

namespace kirva::conversion {

inline constexpr const char* kKeepDirectoryName = "V1KEEP";
inline constexpr int kKeepDirectoryVariants = 999;

// The keep directory's name for variant n: 0 "V1KEEP", n "V1KEEP.nnn".
std::string KeepDirectoryName(int variant);

class Version1Keep {
 public:
  // Picks and creates (or reuses, when empty) the run's keep directory; false when none can be
  // had, and then nothing may be consumed.
  bool Prepare();
  // Moves the file (a name in the current directory) into the keep directory. DOS's error of
  // the move (kOk when the file is kept); on failure the file stays where it was.
  dos::DosError Keep(const std::string& file_name);
  // Whether files of the current directory can be moved into the keep directory: a probe file
  // of a name no entry has is made here, moved there and deleted; the user's files are not
  // touched. DOS's error of the step that failed; kOk when files can be moved.
  dos::DosError CheckMoves();
  // Removes the keep directory again when nothing went into it (a run that ended early).
  void RemoveIfEmpty();

  const std::string& name() const { return name_; }
  int kept() const { return kept_; }

 private:
  std::string name_;
  int kept_ = 0;
};

// The newest keep directory of an earlier run from which the version-1 set can be put back:
// its files and those still in the current directory make the needed files complete. None
// when there is no such directory.
std::optional<std::string> FindRestorableKeep();

// The lines that tell how to put the set of `keep` back.
std::vector<std::string> RestoreAdviceLines(std::string_view keep);

}  // namespace kirva::conversion
