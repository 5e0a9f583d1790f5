// DOS critical errors (write protected, drive not ready, general failure, ...): the call that
// meets one asks the critical-error prompt, which the application framework installs (Retry or
// Cancel). Retry repeats the call; Cancel, a switched-off prompt, or no prompt at all makes the
// call return the error as 150 + the critical code (150..162). The backup and restore switch
// the prompt off for the time of their command with CriticalErrorPromptOff.
#pragma once

#include <functional>

#include "platform/dos/dos_error.h"

namespace dos {

enum class CriticalAnswer { kRetry, kFail };

// `error` is 150..162; `drive` the drive letter, or 0 for a device (the printer).
using CriticalErrorPrompt = std::function<CriticalAnswer(DosError error, char drive)>;

void SetCriticalErrorPrompt(CriticalErrorPrompt prompt);
void SetCriticalErrorPromptEnabled(bool enabled);
bool CriticalErrorPromptEnabled();

// Switches the prompt off and puts the previous state back when it goes.
class CriticalErrorPromptOff {
 public:
  CriticalErrorPromptOff();
  ~CriticalErrorPromptOff();
  CriticalErrorPromptOff(const CriticalErrorPromptOff&) = delete;
  CriticalErrorPromptOff& operator=(const CriticalErrorPromptOff&) = delete;

 private:
  bool was_enabled_;
};

// For the layer itself: true when the call that met `error` should be tried again.
bool RetryAfterCriticalError(DosError error, char drive);

}  // namespace dos
