/*
 * Writes bytes to a descriptor until all are out or a write fails.
 */
#include "platform/screen/screen_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kirva::screen {

void StopOnWriteFailure(int io_error) { std::exit(io_error); }

ScreenOutput::ScreenOutput(int fd, WriteFailureHandler on_failure)
    : fd_(fd), on_failure_(std::move(on_failure)) {}

void ScreenOutput::Write(std::string_view bytes) {
  if (failed_) return;
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // Set before the handler runs, so a handler that writes here again returns at once.
      failed_ = true;
      if (on_failure_) {
        on_failure_(kScreenWriteErrorCode);
      } else {
        StopOnWriteFailure(kScreenWriteErrorCode);
      }
      return;
    }
    // write may take only part of the bytes; the loop sends the rest.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace kirva::screen
