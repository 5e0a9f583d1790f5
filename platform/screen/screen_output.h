// The byte stream under a screen: UTF-8 text written in full to a file descriptor (standard
// output), retried after interruptions. The first failed write calls the failure handler once
// with the run-time's I/O error code; later writes are dropped. The default handler stops the
// program with that code as its exit code, as a failed screen write stops it.
#pragma once

#include <functional>
#include <string_view>

namespace kirva::screen {

// The run-time's code for a write that failed (the disk write error), the exit code of a
// program whose screen output failed.
inline constexpr int kScreenWriteErrorCode = 101;

using WriteFailureHandler = std::function<void(int io_error)>;

// Ends the program with exit code `io_error`.
[[noreturn]] void StopOnWriteFailure(int io_error);

class ScreenOutput {
 public:
  // An empty handler means StopOnWriteFailure.
  explicit ScreenOutput(int fd, WriteFailureHandler on_failure = {});

  void Write(std::string_view bytes);
  bool failed() const { return failed_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  WriteFailureHandler on_failure_;
  bool failed_ = false;
};

}  // namespace kirva::screen
