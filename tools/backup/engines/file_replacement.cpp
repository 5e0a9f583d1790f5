#include "tools/backup/engines/file_replacement.h"

#include <cstdint>

#include "common/upper_case.h"
#include "platform/dos/dos_entries.h"
#include "tools/backup/engines/engine_paths.h"
#include "tools/backup/engines/replacement_record.h"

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
  BeforeReplacementChange();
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
  bool had_old = false;  // the target held a file when the replacement was planned
  Kept kept = Kept::kNothing;
  std::string aside{};  // the old file's second or new name
  bool replaced = false;
};

// Removes `aside`, a second name of the file at `target`, without touching the file's
// attributes (which both names share).
void DropSecondName(const std::string& aside, const std::string& target) {
  BeforeReplacementChange();
  const dos::DosResult<std::uint8_t> attributes = dos::GetFileAttributes(target);
  if (dos::DeleteFile(aside) != dos::kOk && attributes.ok()) {
    DeleteEvenReadOnly(aside);
    dos::SetFileAttributes(target, attributes.value);
  }
}

// Puts the new file in place of the target, keeping the old one under `aside`.
bool Replace(Step& step) {
  const FileReplacement& file = *step.file;
  BeforeReplacementChange();
  if (!step.had_old) return dos::RenameFile(file.temporary, file.target) == dos::kOk;
  const dos::DosError linked = dos::LinkFile(file.target, step.aside);
  if (linked == dos::kOk) {
    step.kept = Kept::kLinked;
    BeforeReplacementChange();
    if (dos::ReplaceFile(file.temporary, file.target) == dos::kOk) return true;
    DropSecondName(step.aside, file.target);
    step.kept = Kept::kNothing;
    return false;
  }
  if (linked != dos::kInvalidFunction) return false;
  if (dos::RenameFile(file.target, step.aside) != dos::kOk) return false;
  step.kept = Kept::kMoved;
  BeforeReplacementChange();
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
  BeforeReplacementChange();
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

bool ReplaceAllOrNothing(const std::vector<FileReplacement>& files, const ReservedNames& reserved,
                         const std::string& record_directory) {
  ReservedNames taken = reserved;
  for (const FileReplacement& file : files) {
    taken.insert(NameKey(file.temporary));
    taken.insert(NameKey(file.target));
  }
  const bool recorded = !record_directory.empty();
  if (recorded) {
    // The record's own names are never a file of the set.
    for (std::string_view name : {kReplacementRecordName, kReplacementRecordNextName}) {
      if (taken.count(NameKey(record_directory + std::string(name))) != 0) return false;
    }
  }
  // Every target is checked, and a free name found for keeping its old file, before the first
  // one changes.
  std::vector<Step> steps;
  steps.reserve(files.size());
  ReplacementRecord record{ReplacementPhase::kReplacing, {}};
  int number = 1;
  for (const FileReplacement& file : files) {
    Step step;
    step.file = &file;
    if (!Exists(file.temporary) || !IsFileOrNothing(file.target) || !DirectoryExists(DirectoryPart(file.target))) {
      return false;
    }
    step.had_old = Exists(file.target);
    if (step.had_old) {
      step.aside = FreeNumberedName(DirectoryPart(file.target), kAsideStem, number, taken);
      if (step.aside.empty()) return false;
      taken.insert(NameKey(step.aside));
    }
    if (recorded) {
      RecordedStep named{RecordedName(record_directory, file.temporary), RecordedName(record_directory, file.target),
                         step.had_old ? RecordedName(record_directory, step.aside) : ""};
      if (named.temporary.empty() || named.target.empty() || (step.had_old && named.aside.empty())) return false;
      record.steps.push_back(std::move(named));
    }
    steps.push_back(step);
  }
  if (recorded && !WriteReplacementRecord(record_directory, record)) return false;
  for (Step& step : steps) {
    step.replaced = Replace(step);
    if (step.replaced) continue;
    // Back to the old files. An old file whose target could not be put back stays under its
    // aside name, so that its bytes are never lost, and the record stays for the next run.
    // Undone even when the record cannot say so: what is left undone, the next run finishes or
    // rolls back from the record of the renames.
    record.phase = ReplacementPhase::kUndoing;
    if (recorded) WriteReplacementRecord(record_directory, record);
    bool undone = true;
    for (Step& done : steps) {
      if (done.replaced && Undo(done)) done.replaced = false;
      undone = undone && !done.replaced;
    }
    if (undone && recorded) {
      for (const Step& left : steps) DeleteEvenReadOnly(left.file->temporary);
      RemoveReplacementRecord(record_directory);
    }
    return false;
  }
  // A kill from here on is finished by the next run as one still renaming: every target is in
  // place, and only the kept old files go.
  for (const Step& step : steps) {
    if (step.kept != Kept::kNothing) DeleteEvenReadOnly(step.aside);
  }
  if (recorded) RemoveReplacementRecord(record_directory);
  return true;
}

namespace {

std::string Full(const std::string& directory, const std::string& relative) {
  return relative.empty() ? "" : directory + relative;
}

// Every target that is not in place yet still has its temporary file: each takes its target.
// False (some targets may be in place) when one cannot.
bool RollForward(const std::string& directory, const ReplacementRecord& record) {
  for (const RecordedStep& step : record.steps) {
    const std::string target = Full(directory, step.target);
    if ((!Exists(Full(directory, step.temporary)) && !Exists(target)) || !IsFileOrNothing(target)) return false;
  }
  for (const RecordedStep& step : record.steps) {
    const std::string temporary = Full(directory, step.temporary);
    if (!Exists(temporary)) continue;
    BeforeReplacementChange();
    if (dos::ReplaceFile(temporary, Full(directory, step.target)) != dos::kOk) return false;
  }
  return true;
}

// Each old file kept aside takes its target again, a target that had none loses its new file,
// and the temporary files left go.
RecoveryResult RollBack(const std::string& directory, const ReplacementRecord& record) {
  for (const RecordedStep& step : record.steps) {
    const std::string target = Full(directory, step.target);
    const std::string aside = Full(directory, step.aside);
    if (!aside.empty()) {
      if (!Exists(aside)) continue;
      BeforeReplacementChange();
      if (dos::ReplaceFile(aside, target) != dos::kOk) return {RecoveryOutcome::kStuck, target, ""};
      // Still there when it was a second name of the target's own file (not yet replaced).
      if (Exists(aside)) DropSecondName(aside, target);
      if (Exists(aside)) return {RecoveryOutcome::kStuck, aside, ""};
    } else if (!Exists(Full(directory, step.temporary)) && Exists(target)) {
      DeleteEvenReadOnly(target);
      if (Exists(target)) return {RecoveryOutcome::kStuck, target, ""};
    }
  }
  for (const RecordedStep& step : record.steps) DeleteEvenReadOnly(Full(directory, step.temporary));
  return {RecoveryOutcome::kRolledBack, "", ""};
}

RecoveryResult RecoverIn(const std::string& directory) {
  const auto at_record = [&](RecoveryOutcome outcome) {
    return RecoveryResult{outcome, directory + std::string(kReplacementRecordName), ""};
  };
  ReplacementRecord record;
  switch (ReadReplacementRecord(directory, record)) {
    case RecordRead::kNone:
      return {RecoveryOutcome::kNothing, "", ""};
    case RecordRead::kDamaged:
      return at_record(RecoveryOutcome::kDamaged);
    case RecordRead::kFound:
      break;
  }
  RecoveryResult result{RecoveryOutcome::kFinished, "", ""};
  if (record.phase == ReplacementPhase::kRestoring) {
    // No target had changed: what was restored goes.
    for (const RecordedStep& step : record.steps) DeleteEvenReadOnly(Full(directory, step.temporary));
    result.outcome = RecoveryOutcome::kDiscarded;
  }
  if (record.phase == ReplacementPhase::kReplacing && !RollForward(directory, record)) {
    // What stands in the way of the restored files is kept: the old files go back instead.
    record.phase = ReplacementPhase::kUndoing;
    if (!WriteReplacementRecord(directory, record)) return at_record(RecoveryOutcome::kStuck);
  }
  if (record.phase == ReplacementPhase::kUndoing) result = RollBack(directory, record);
  if (result.outcome == RecoveryOutcome::kStuck) return result;
  if (result.outcome == RecoveryOutcome::kFinished) {
    for (const RecordedStep& step : record.steps) {
      if (!step.aside.empty()) DeleteEvenReadOnly(Full(directory, step.aside));
    }
  }
  if (!RemoveReplacementRecord(directory)) return at_record(RecoveryOutcome::kStuck);
  return result;
}

}  // namespace

RecoveryResult FinishInterruptedReplacement(const std::string& directory) {
  RecoveryResult result = RecoverIn(directory);
  result.directory = directory;
  return result;
}

}  // namespace kirva::backup
