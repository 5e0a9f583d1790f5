// The system-error prompt: what the user sees when a DOS call meets a critical error (drive not
// ready, write protected, general failure, ...): a box naming the error and the drive, with
// Retry (repeat the call) and Cancel (the call fails with the error code 150..162).
// InstallSystemErrorPrompt puts it behind platform/dos's critical-error hook; the application
// calls it once its program object exists. The DOS layer's switch (CriticalErrorPromptOff)
// still turns it off for the backup and restore.
#pragma once

#include <string>

#include "platform/dos/critical_error.h"

namespace textui {

// The text of the prompt for a critical error on a drive (0: a device such as the printer).
std::string SystemErrorText(dos::DosError error, char drive);
// Shows the prompt; Retry is the default answer, Esc and Cancel fail. Without a program object
// the call fails at once.
dos::CriticalAnswer SystemErrorPrompt(dos::DosError error, char drive);
void InstallSystemErrorPrompt();
void RemoveSystemErrorPrompt();

}  // namespace textui
