/*
 * Opens the output devices behind the BackendFile interface. The environment setting is read at
 * each open and leads either to a host file or to a shell command fed through a socket pair. Both
 * end in the same device object, which owns the descriptor and, for a command, the child process
 * until it is closed.
 */
#include "platform/dos/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

namespace dos {

namespace {

// Output-only device. Reads give nothing; seeking stays at 0.
class OutputDevice : public BackendFile {
 public:
  DosResult<uint32_t> Read(std::span<uint8_t>) override { return DosResult<uint32_t>{0, kOk}; }
  DosResult<uint32_t> Seek(int64_t, SeekOrigin) override { return DosResult<uint32_t>{0, kOk}; }
  DosError Truncate() override { return kOk; }
  DosError Commit() override { return kOk; }
  DosResult<kirva::DosDateTime> GetDateTime() override { return DosResult<kirva::DosDateTime>{}; }
  DosError SetDateTime(kirva::DosDateTime) override { return kOk; }
};

class NullDevice : public OutputDevice {
 public:
  // Claims the full size as written, so a caller comparing counts sees no short write.
  DosResult<uint32_t> Write(std::span<const uint8_t> data) override {
    return DosResult<uint32_t>{uint32_t(data.size()), kOk};
  }
  DosError Close() override { return kOk; }
};

// Writes to a host descriptor: a file, or a socket into a child's standard input (a socket so
// that a child that has gone away gives an error instead of a SIGPIPE).
class PrinterDevice : public OutputDevice {
 public:
  PrinterDevice(int fd, pid_t child, bool socket) : fd_(fd), child_(child), socket_(socket) {}
  ~PrinterDevice() override { Close(); }
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  DosResult<uint32_t> Write(std::span<const uint8_t> data) override {
    size_t done = 0;
    // The host may take only part of the data, so the loop goes on from `done`. If 4 of 10 bytes
    // go out and the next call fails, the result is 4 with kWriteFault.
    while (done < data.size()) {
      const ssize_t n = socket_ ? send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL)
                                : write(fd_, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return DosResult<uint32_t>{uint32_t(done), kWriteFault};
      done += size_t(n);
    }
    return DosResult<uint32_t>{uint32_t(done), kOk};
  }

  DosError Close() override {
    // The destructor calls Close again after an explicit one; fd_ at -1 makes that second call do
    // nothing.
    if (fd_ < 0) return kOk;
    // Must come before waitpid: closing the socket is what gives the command its end of input, and
    // a command reading to the end would otherwise never exit.
    DosError error = close(fd_) == 0 ? kOk : kWriteFault;
    fd_ = -1;
    if (child_ > 0) {
      int status = 0;
      while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
      child_ = -1;
    }
    return error;
  }

 private:
  int fd_;
  pid_t child_;
  bool socket_;
};

DosResult<std::unique_ptr<BackendFile>> StartPrintCommand(const std::string& command) {
  using R = std::unique_ptr<BackendFile>;
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return Fail<R>(kDriveNotReady);
  shutdown(fds[0], SHUT_WR);  // the child only reads
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 0 stays open across exec, while SOCK_CLOEXEC closes the original pair
  // in the child. Were fds[1] inherited, the child would hold its own input open.
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t child = -1;
  const int rc = posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process kept the child's end open, sends would not fail after the child had gone.
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return Fail<R>(kDriveNotReady);
  }
  return DosResult<R>{std::make_unique<PrinterDevice>(fds[1], child, true), kOk};
}

}  // namespace

DosResult<std::unique_ptr<BackendFile>> OpenPrinterDevice() {
  using R = std::unique_ptr<BackendFile>;
  const char* setting = std::getenv("KIRVA_LPT1");
  if (setting == nullptr || *setting == '\0') return Fail<R>(kDriveNotReady);
  const std::string target = setting;
  if (target[0] == '|') return StartPrintCommand(target.substr(1));
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return Fail<R>(kDriveNotReady);
  // With -1 as the child, Close skips the wait.
  return DosResult<R>{std::make_unique<PrinterDevice>(fd, -1, false), kOk};
}

std::unique_ptr<BackendFile> OpenNullDevice() { return std::make_unique<NullDevice>(); }

}  // namespace dos
