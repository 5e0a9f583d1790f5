/*
 * Keeps one prompt and one on/off switch for the whole process, and turns the prompt's answer into
 * a retry decision for the call that met the error.
 */
#include "platform/dos/critical_error.h"

#include <utility>

namespace dos {

namespace {

struct PromptState {
  CriticalErrorPrompt prompt;
  bool enabled = true;
};

// Built on first use, so a call made during static initialisation elsewhere still finds it ready.
PromptState& State() {
  static PromptState state;
  return state;
}

}  // namespace

void SetCriticalErrorPrompt(CriticalErrorPrompt prompt) { State().prompt = std::move(prompt); }
void SetCriticalErrorPromptEnabled(bool enabled) { State().enabled = enabled; }
bool CriticalErrorPromptEnabled() { return State().enabled; }

// The old value is read before the flag is cleared, so an inner guard leaves the prompt off for
// the outer one.
CriticalErrorPromptOff::CriticalErrorPromptOff() : was_enabled_(State().enabled) { State().enabled = false; }
CriticalErrorPromptOff::~CriticalErrorPromptOff() { State().enabled = was_enabled_; }

bool RetryAfterCriticalError(DosError error, char drive) {
  if (!IsCriticalError(error)) return false;
  const PromptState& state = State();
  if (!state.enabled || !state.prompt) return false;
  return state.prompt(error, drive) == CriticalAnswer::kRetry;
}

}  // namespace dos
