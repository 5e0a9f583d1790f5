// The record of a restore, kept in the destination directory from its first temporary file
// until the restored files have taken the place of the old ones (layout in RESTORE-RECORD.md).
// It names, for every file, the restored temporary file, its final name and the second name
// its old file is kept under, and the phase the restore is in. While files are restored it
// names each temporary file before it is made; it is written and committed before the first
// rename, rewritten (a new copy put in place in one step) when the phase changes, and removed
// after the last change, so that a run killed in between leaves a record from which the next
// run finishes or rolls back the replacement (file_replacement.h). A record is whole or it is
// reported damaged: a check sum and a step count guard it, and every name in it must be a
// relative DOS name that stays inside the directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kirva::backup {

// The record's name in the destination directory, and the name its next copy is written under
// before it takes the record's place.
inline constexpr std::string_view kReplacementRecordName = "~RESTORE.REC";
inline constexpr std::string_view kReplacementRecordNextName = "~RESTORE.RE$";

enum class ReplacementPhase {
  kRestoring,  // temporary files being written; no target changed yet
  kReplacing,  // renames under way: every file not yet in place is still its temporary file
  kUndoing,    // a replacement failed: the old files are being put back
};

struct RecordedStep {
  std::string temporary;  // relative to the record's directory, as "BIN\~RESTORE.##3"
  std::string target;     // "BIN\KIRVACLR.DAT"
  std::string aside;      // the old file's second name; empty when the target had no file
};

struct ReplacementRecord {
  ReplacementPhase phase = ReplacementPhase::kRestoring;
  std::vector<RecordedStep> steps;
};

std::string EncodeReplacementRecord(const ReplacementRecord& record);
// False for anything a writer of the record does not write: a wrong first line, phase, step
// count or check sum, a line out of place, a name that is not a relative DOS name inside the
// directory.
bool DecodeReplacementRecord(std::string_view bytes, ReplacementRecord& record);

enum class RecordRead { kNone, kFound, kDamaged };

// `directory` is a DOS directory with its trailing backslash. Writing puts the whole record in
// place in one step (written and committed under the next name first); false when it could
// not be written whole (then the record on disk is the one before).
bool WriteReplacementRecord(const std::string& directory, const ReplacementRecord& record);
RecordRead ReadReplacementRecord(const std::string& directory, ReplacementRecord& record);
bool RemoveReplacementRecord(const std::string& directory);
// `path` below `directory` (which ends in a backslash), as the record keeps it; empty when it
// is not below it.
std::string RecordedName(const std::string& directory, const std::string& path);

// For tests that end a run at every moment of a replacement: called before each change the
// replacement, its recovery or its record makes on disk. None by default.
using ReplacementChangeHook = void (*)();
void SetReplacementChangeHook(ReplacementChangeHook hook);
void BeforeReplacementChange();

}  // namespace kirva::backup
