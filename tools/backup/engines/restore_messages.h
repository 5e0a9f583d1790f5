// The texts of everything the restore shows the user: the KIRVADOS.$$$ guard, the disk prompt,
// the warnings and the result box. Both user-interface layers (the dialogs of kirvatls and the
// terminal of kirvabak) take them from here. Line breaks are character 13; character 3 at the
// start of a line centres it.
#pragma once

#include <cstdint>
#include <string>

#include "tools/backup/engines/file_replacement.h"

namespace kirva::backup {

// The restore's own status codes (1001, 1002, 1005, 1007 and 1008 are shared with the lower
// layers).
inline constexpr uint16_t kRestoreInvalidSource = 1004;
inline constexpr uint16_t kRestoreInvalidDestination = 1006;
inline constexpr uint16_t kRestoreCorrupt = 1007;
inline constexpr uint16_t kRestoreNoSpace = 1009;
inline constexpr uint16_t kRestoreNoSubdirectories = 1010;

// The marker the main application leaves while it runs a DOS shell, and the guard box.
inline constexpr const char* kDosShellMarker = "KIRVADOS.$$$";
inline constexpr int kShellGuardWidth = 70;
inline constexpr int kShellGuardHeight = 11;
extern const char* const kShellGuardText;

std::string RestoreDiskPromptText(int disk, char drive);
// Code 5 is the wrong disk; any other is unknown.
std::string RestoreWarningText(int code);

std::string RestoreStatusText(uint16_t status);
// The error box of a failed restore, or the information text of a successful one.
std::string RestoreFailureText(uint16_t status);
inline constexpr const char* kRestoreSuccessText = "\x03Restore was successful.";
inline constexpr const char* kRestoreRenameFailedText =
    "Could not rename the backup files to their original file names.\r\x03Restore was unsuccessful.";
// What finishing or rolling back an interrupted restore did (empty when there was none), as a
// message box text, and the box's kind: "Information", or "Error" when it could not be done.
std::string InterruptedRestoreText(const RecoveryResult& recovery);
const char* InterruptedRestoreKind(const RecoveryResult& recovery);
inline constexpr const char* kRestoreLowMemoryText = "Not enough memory to perform the restore.";

}  // namespace kirva::backup
