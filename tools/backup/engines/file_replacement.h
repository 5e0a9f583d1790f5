// The last step of a restore: the restored files take the place of the existing ones, all or
// nothing. Before the first target changes, every target is checked (a file or nothing, in a
// directory that is there) and given a free name under which its old file is kept. Then, on a
// host directory, the old file gets that second name (a link, taking no space) and the new file
// is renamed over the target in one step, so the name never stands missing; a drive without
// links renames the old file aside first. When one replacement fails, those already made are
// undone from the kept files (a target that was new is removed again); the kept files go only
// once every target holds its new file. Names picked here are never an existing entry nor one
// of the names a caller reserves.
//
// With a record directory (the restore's destination) the replacement is recorded there
// (replacement_record.h) before the first rename and the record removed after the last, so
// that a run killed in between is finished or rolled back by FinishInterruptedReplacement at
// the next run into that directory: a whole old set or a whole new one, never a mix.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace kirva::backup {

struct FileReplacement {
  std::string temporary;  // full DOS path of the restored file
  std::string target;     // full DOS path of its final name
};

// Full DOS paths, compared without regard to case.
using ReservedNames = std::set<std::string>;
std::string NameKey(const std::string& path);

// `directory` (with its trailing backslash) + `stem` + a number padded on the left with '#' to
// 3 characters, the first from `number` on (which is advanced past it) that names no existing
// entry and no reserved name; empty when every number up to 999 is taken.
std::string FreeNumberedName(const std::string& directory, const std::string& stem, int& number,
                             const ReservedNames& reserved);

// True when every target holds its restored file and no temporary file is left. False when
// nothing was changed or every change was undone; the temporary files are then left for the
// caller to delete. `reserved` holds the names the copies aside must not take.
// With `record_directory` (a DOS directory with its backslash, holding every target) the
// replacement is recorded there; a record that cannot be written changes nothing.
bool ReplaceAllOrNothing(const std::vector<FileReplacement>& files, const ReservedNames& reserved,
                         const std::string& record_directory = "");

enum class RecoveryOutcome {
  kNothing,     // no record: no restore was interrupted here
  kDiscarded,   // one interrupted before it changed a target: its temporary files are gone
  kFinished,    // every target now holds its restored file
  kRolledBack,  // every target holds its file from before the restore again
  kDamaged,     // the record cannot be read whole: nothing was renamed
  kStuck,       // a file could not be put in place (`path`); the record stays for another run
};

struct RecoveryResult {
  RecoveryOutcome outcome = RecoveryOutcome::kNothing;
  std::string path;  // the damaged record or the file that could not be put in place
  std::string directory;  // the directory looked at
};

// Finishes a restore the record in `directory` names: one interrupted while it still wrote
// its temporary files has them deleted (no target had changed); of one interrupted while it
// renamed, one still renaming is finished (every restored file it names was checked before the first
// rename), one undoing a failed replacement is rolled back, one that had put every file in
// place has its kept old files removed. Running it again after an interruption of its own
// comes to the same end.
RecoveryResult FinishInterruptedReplacement(const std::string& directory);

}  // namespace kirva::backup
