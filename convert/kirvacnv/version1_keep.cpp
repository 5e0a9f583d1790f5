/*
 * Moves version-1 files into a keep directory by renaming them, and finds an earlier keep
 * directory from which a set can be put back. Prepare picks the directory and stores its name;
 * Keep and CheckMoves answer kPathNotFound until it has succeeded. Keep counts its successful
 * moves, and RemoveIfEmpty relies on that count to leave a used directory alone. Both Prepare and
 * the search for an earlier keep walk the same numbered name variants.
 */
#include "convert/kirvacnv/version1_keep.h"

#include <cstdio>

#include "convert/kirvacnv/version1_set.h"
#include "platform/dos/directory_search.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"

namespace kirva::conversion {
namespace {

bool IsDirectory(const std::string& name) {
  dos::DosResult<std::uint8_t> attributes = dos::GetFileAttributes(name);
  return attributes.ok() && (attributes.value & dos::kAttrDirectory) != 0;
}

bool Exists(const std::string& name) { return dos::GetFileAttributes(name).ok(); }

// Files (and subdirectories) in the directory, "." and ".." left out.
int EntryCount(const std::string& directory) {
  // Hidden, system and directory entries are asked for too, so a directory holding only those does
  // not pass as empty.
  dos::DosResult<std::vector<dos::DirEntry>> entries =
      dos::FindAll(directory + "\\*.*", dos::kAttrHidden | dos::kAttrSystem | dos::kAttrDirectory);
  if (!entries.ok()) return 0;
  int count = 0;
  for (const dos::DirEntry& entry : entries.value) {
    if (entry.name != "." && entry.name != "..") ++count;
  }
  return count;
}

// The variants of the keep directory's name that some entry of the current directory holds.
std::vector<bool> TakenVariants() {
  // One slot more than the highest variant, because variant 0 is the plain name.
  std::vector<bool> taken(kKeepDirectoryVariants + 1, false);
  dos::DosResult<std::vector<dos::DirEntry>> entries =
      dos::FindAll(std::string(kKeepDirectoryName) + "*.*", dos::kAttrHidden | dos::kAttrSystem | dos::kAttrDirectory);
  if (!entries.ok()) return taken;
  for (const dos::DirEntry& entry : entries.value) {
    for (int variant = 0; variant <= kKeepDirectoryVariants; ++variant) {
      if (entry.name == KeepDirectoryName(variant)) taken[variant] = true;
    }
  }
  return taken;
}

}  // namespace

std::string KeepDirectoryName(int variant) {
  if (variant == 0) return kKeepDirectoryName;
  // Variant 7 gives ".007"; a dot, three digits and the terminator take five of the eight bytes.
  char extension[8];
  std::snprintf(extension, sizeof extension, ".%03d", variant);
  return std::string(kKeepDirectoryName) + extension;
}

bool Version1Keep::Prepare() {
  std::vector<bool> taken = TakenVariants();
  for (int variant = 0; variant <= kKeepDirectoryVariants; ++variant) {
    std::string name = KeepDirectoryName(variant);
    if (!taken[variant] && !Exists(name)) {
      if (dos::MakeDirectory(name) != dos::kOk) return false;
      name_ = name;
      return true;
    }
    // A taken name is still usable when it is an empty directory; a file or a filled directory
    // sends the search to the next variant.
    if (IsDirectory(name) && EntryCount(name) == 0) {
      name_ = name;
      return true;
    }
  }
  return false;
}

dos::DosError Version1Keep::Keep(const std::string& file_name) {
  if (name_.empty()) return dos::kPathNotFound;
  dos::DosError error = dos::RenameFile(file_name, name_ + "\\" + file_name);
  if (error == dos::kOk) ++kept_;
  return error;
}

// Tries a real create and rename with an empty probe file, so a refusal shows before a data file
// is touched.
dos::DosError Version1Keep::CheckMoves() {
  if (name_.empty()) return dos::kPathNotFound;
  std::string probe;
  for (int n = 0; n < 100 && probe.empty(); ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "V1KEEP%02d.$$$", n);
    // The name must be free at both ends of the move, so that no existing file is overwritten or
    // deleted as the probe.
    if (!Exists(name) && !Exists(name_ + "\\" + name)) probe = name;
  }
  if (probe.empty()) return dos::kAccessDenied;
  dos::File file;
  if (dos::DosError error = file.Create(probe); error != dos::kOk) return error;
  file.Close();
  const std::string kept = name_ + "\\" + probe;
  dos::DosError error = dos::RenameFile(probe, kept);
  // The probe is deleted wherever the rename left it.
  dos::DeleteFile(error == dos::kOk ? kept : probe);
  return error;
}

void Version1Keep::RemoveIfEmpty() {
  if (!name_.empty() && kept_ == 0 && EntryCount(name_) == 0) dos::RemoveDirectory(name_);
}

std::optional<std::string> FindRestorableKeep() {
  std::optional<std::string> found;
  std::vector<bool> taken = TakenVariants();
  for (int variant = 0; variant <= kKeepDirectoryVariants; ++variant) {
    std::string keep = KeepDirectoryName(variant);
    if (!taken[variant] || !IsDirectory(keep) || EntryCount(keep) == 0) continue;
    std::vector<std::string> here = NeededFiles();
    std::vector<std::string> kept = NeededFiles(keep + "\\");
    bool complete = true;
    for (std::size_t i = 0; i < here.size() && complete; ++i) {
      // A file counts from either place, so a set only partly moved is still complete.
      complete = DosFileExists(here[i]) || DosFileExists(kept[i]);
    }
    // The loop goes on after a match, so the highest complete variant wins.
    if (complete) found = keep;
  }
  return found;
}

std::vector<std::string> RestoreAdviceLines(std::string_view keep) {
  std::string name(keep);
  return {"",
          "The version 1 files of an earlier conversion are kept in directory " + name + ".",
          "To convert them again, move every file of " + name + " back into this directory",
          "and run the conversion again."};
}

}  // namespace kirva::conversion
