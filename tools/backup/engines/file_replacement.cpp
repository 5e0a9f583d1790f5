#include "tools/backup/engines/file_replacement.h"

#include <cstdint>

#include "common/upper_case.h"
#include "platform/dos/dos_entries.h"
#include "tools/backup/engines/engine_paths.h"

namespace kirva::backup {
namespace {

constexpr int kHighestNumber = 999;
// The old files are kept under names apart from the restored files, so that one left by a kill
// is recognised for what it is.
constexpr const char* kAsideStem = "~RESTOLD.";

bool Exists(const std::string& path) { return dos::GetFileAttributes(path).ok(); }

bool IsFileOrNothing(const std::string& path) {
  const dos::DosResult<std::uint8_t> attributes = dos::GetFileAttributes(path);
  if (!attributes.ok()) return attributes.error == dos::kFileNotFound;
  return (attributes.value & (dos::kAttrDirectory | dos::kAttrVolumeLabel)) == 0;
}

void DeleteEvenReadOnly(const std::string& path) {
  dos::SetFileAttributes(path, dos::kAttrArchive);
  dos::DeleteFile(path);
}

// How the old file of a target is kept until every target holds its new file.
enum class Kept {
  kNothing,  // the target did not exist
  kLinked,   // a second name of the old file (host directories): the target is replaced in one step
  kMoved,    // the old file renamed aside, then the new one renamed in (drives without links)
};

struct Step {
  const FileReplacement* file = nullptr;
  Kept kept = Kept::kNothing;
  std::string aside{};  // the old file's second or new name
  bool replaced = false;
};

// Puts the new file in place of the target, keeping the old one under `aside`.
bool Replace(Step& step) {
  const FileReplacement& file = *step.file;
  if (!Exists(file.target)) return dos::RenameFile(file.temporary, file.target) == dos::kOk;
  const dos::DosError linked = dos::LinkFile(file.target, step.aside);
  if (linked == dos::kOk) {
    step.kept = Kept::kLinked;
    if (dos::ReplaceFile(file.temporary, file.target) == dos::kOk) return true;
    // The target is as it was; its second name goes without touching the file's attributes.
    const dos::DosResult<std::uint8_t> attributes = dos::GetFileAttributes(file.target);
    if (dos::DeleteFile(step.aside) != dos::kOk && attributes.ok()) {
      DeleteEvenReadOnly(step.aside);
      dos::SetFileAttributes(file.target, attributes.value);
    }
    step.kept = Kept::kNothing;
    return false;
  }
  if (linked != dos::kInvalidFunction) return false;
  if (dos::RenameFile(file.target, step.aside) != dos::kOk) return false;
  step.kept = Kept::kMoved;
  if (dos::RenameFile(file.temporary, file.target) == dos::kOk) return true;
  if (dos::RenameFile(step.aside, file.target) == dos::kOk) step.kept = Kept::kNothing;
  return false;
}

// Puts a target back as it was before: its old file, or no file.
bool Undo(Step& step) {
  if (step.kept == Kept::kNothing) {
    DeleteEvenReadOnly(step.file->target);
    return !Exists(step.file->target);
  }
  if (dos::ReplaceFile(step.aside, step.file->target) != dos::kOk) return false;
  step.kept = Kept::kNothing;
  return true;
}

}  // namespace

std::string NameKey(const std::string& path) { return UpperCase(path); }

std::string FreeNumberedName(const std::string& directory, const std::string& stem, int& number,
                             const ReservedNames& reserved) {
  for (; number <= kHighestNumber; ++number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '#');
    const std::string candidate = directory + stem + digits;
    if (reserved.count(NameKey(candidate)) == 0 && !Exists(candidate)) {
      ++number;
      return candidate;
    }
  }
  return "";
}

bool ReplaceAllOrNothing(const std::vector<FileReplacement>& files, const ReservedNames& reserved) {
  ReservedNames taken = reserved;
  for (const FileReplacement& file : files) {
    taken.insert(NameKey(file.temporary));
    taken.insert(NameKey(file.target));
  }
  // Every target is checked, and a free name found for keeping its old file, before the first
  // one changes.
  std::vector<Step> steps;
  steps.reserve(files.size());
  int number = 1;
  for (const FileReplacement& file : files) {
    Step step{&file};
    if (!Exists(file.temporary) || !IsFileOrNothing(file.target) || !DirectoryExists(DirectoryPart(file.target))) {
      return false;
    }
    step.aside = FreeNumberedName(DirectoryPart(file.target), kAsideStem, number, taken);
    if (step.aside.empty()) return false;
    taken.insert(NameKey(step.aside));
    steps.push_back(step);
  }
  for (Step& step : steps) {
    step.replaced = Replace(step);
    if (step.replaced) continue;
    // Back to the old files. An old file whose target could not be put back stays under its
    // aside name, so that its bytes are never lost.
    for (Step& done : steps) {
      if (done.replaced && Undo(done)) done.replaced = false;
    }
    return false;
  }
  for (const Step& step : steps) {
    if (step.kept != Kept::kNothing) DeleteEvenReadOnly(step.aside);
  }
  return true;
}

}  // namespace kirva::backup
