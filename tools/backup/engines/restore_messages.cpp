/*
 * Builds the strings a restore shows, as constants or by putting a number or drive letter into a
 * fixed sentence. The box of a failed restore takes two steps: RestoreFailureText wraps whatever
 * RestoreStatusText finds for the status. Nothing here keeps state or does output.
 */
#include "tools/backup/engines/restore_messages.h"

#include "tools/backup/engines/error_texts.h"

namespace kirva::backup {

const char* const kShellGuardText =
    "You should NOT run the restore from a Kirvandelstrome DOS Shell!\r\r\x03" "Because the file KirvaDOS.$$$ "
    "exists, it appears that you are.\r\r\x03" "Do you still wish to continue with the restore?";

std::string RestoreDiskPromptText(int disk, char drive) {
  return "Please insert the disk labeled \r\x03\"Kirvandelstrome Backup Disk #" + std::to_string(disk) +
         "\"\rinto drive " + std::string(1, drive) + ".";
}

std::string RestoreWarningText(int code) {
  if (code == 5) return "The wrong disk was inserted.";
  return "Unknown warning #" + std::to_string(code);
}

std::string RestoreStatusText(uint16_t status) {
  // Statuses 1 to 255 go to DosErrorText before the switch is reached, so a new restore code must
  // be above 255 to have a text of its own here. Status 0 matches no case and gets the default
  // text.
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

}  // namespace kirva::backup
