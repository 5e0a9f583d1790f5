/*
 * Turns the restore's numeric codes and the outcome of a recovery into the English text shown to
 * the user. The functions keep no state and can be called in any order. The failure text wraps the
 * status text, and the two functions for an interrupted restore read the same RecoveryResult, one
 * giving the message and the other its kind.
 */
#include "tools/backup/engines/restore_messages.h"

#include "tools/backup/engines/error_texts.h"

namespace kirva::backup {

// The literal is split after \x03 because a hex escape takes in every hex digit that follows:
// joined to "Because" or "Do", it would swallow the B or the D.
const char* const kShellGuardText =
    "You should NOT run the restore from a Kirvandelstrome DOS Shell!\r\r\x03" "Because the file KirvaDOS.$$$ "
    "exists, it appears that you are.\r\r\x03" "Do you still wish to continue with the restore?";

std::string RestoreDiskPromptText(int disk, char drive) {
  // The drive goes through std::string(1, drive) because std::to_string would print the
  // character's number, 65 for 'A'.
  return "Please insert the disk labeled \r\x03\"Kirvandelstrome Backup Disk #" + std::to_string(disk) +
         "\"\rinto drive " + std::string(1, drive) + ".";
}

std::string RestoreWarningText(int code) {
  if (code == 5) return "The wrong disk was inserted.";
  return "Unknown warning #" + std::to_string(code);
}

std::string RestoreStatusText(uint16_t status) {
  // Codes 1 to 255 are DOS errors and get their text elsewhere; 0 is not among them and ends in
  // the default as "Unknown error occurred #0."
  if (status >= 1 && status <= 255) return DosErrorText(status);
  switch (status) {
    case 1001: return "Low memory error.";
    case 1002: return "User Quit.";
    case kRestoreInvalidSource: return "Invalid source path.";
    case 1005: return "Backup files are incomplete.";
    case kRestoreInvalidDestination: return "Invalid destination path.";
    case kRestoreCorrupt: return "The backup files are corrupt.";
    case 1008: return "Bad check sum because file is corrupt.";
    case kRestoreNoSpace: return "Not enough free disk space on destination.";
    case kRestoreNoSubdirectories: return "Could not create the subdirectories.";
    default: return "Unknown error occurred #" + std::to_string(status) + ".";
  }
}

std::string RestoreFailureText(uint16_t status) {
  return "\x03" + RestoreStatusText(status) + "\r\r\x03Restore was unsuccessful.";
}

std::string InterruptedRestoreText(const RecoveryResult& recovery) {
  // Fits only a restore stopped during its renames, so kDiscarded, stopped before any file was
  // replaced, has its own wording.
  const std::string lead = "A restore into " + recovery.directory + " was interrupted while it renamed its files.\r";
  switch (recovery.outcome) {
    case RecoveryOutcome::kNothing:
      return "";
    case RecoveryOutcome::kDiscarded:
      return "A restore into " + recovery.directory +
             " was interrupted before it replaced any file.\rThe files it had restored were removed; the directory "
             "holds its files as they were before it.";
    case RecoveryOutcome::kFinished:
      return lead + "It was finished: the directory holds the restored files.";
    case RecoveryOutcome::kRolledBack:
      return lead + "It was rolled back: the directory holds its files as they were before it.";
    case RecoveryOutcome::kDamaged:
      return "The record of an interrupted restore, " + recovery.path +
             ", is damaged, so nothing was renamed. Beside the data files, ~RESTORE.* are restored files and "
             "~RESTOLD.* the files they were to replace: put the set together by hand, then delete the record.";
    // Here path names the file that could not be placed, whereas for kDamaged it names the record
    // itself.
    case RecoveryOutcome::kStuck:
      return lead + "It could be neither finished nor rolled back: " + recovery.path +
             " could not be put in place. Its record is kept for the next run.";
  }
  // Reached only by a value outside the listed outcomes. Without a default in the switch,
  // compilers can warn when a new outcome has no text.
  return "";
}

const char* InterruptedRestoreKind(const RecoveryResult& recovery) {
  // kNothing also gives "Information", though its text is empty.
  return recovery.outcome == RecoveryOutcome::kDamaged || recovery.outcome == RecoveryOutcome::kStuck ? "Error"
                                                                                                 : "Information";
}

}  // namespace kirva::backup
