#include "platform/dos/file_mapping.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstring>

namespace dos {
namespace {

// A page the host cannot give is reported by SIGBUS at the touch. While a copy runs it jumps back
// to the copy, which fails; any other SIGBUS goes to the disposition there was before.
thread_local sigjmp_buf* copying = nullptr;
struct sigaction before_us {};

void OnBusError(int signal, siginfo_t*, void*) {
  if (copying != nullptr) siglongjmp(*copying, 1);
  sigaction(signal, &before_us, nullptr);  // returning touches the page again, under that one
}

void CatchBusErrors() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;  // no mask to restore after the jump
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, &before_us) == 0;
  }();
  (void)installed;
}

bool GuardedCopy(void* to, const void* from, size_t size) {
  sigjmp_buf back;
  if (sigsetjmp(back, 0) != 0) {
    copying = nullptr;
    return false;
  }
  copying = &back;
  std::memcpy(to, from, size);
  copying = nullptr;
  return true;
}

}  // namespace

FileMapping::FileMapping(uint8_t* bytes, size_t length, std::shared_ptr<bool> written)
    : bytes_(bytes), length_(length), written_(std::move(written)) {
  CatchBusErrors();
}

bool FileMapping::Load(size_t offset, std::span<uint8_t> out) const {
  return GuardedCopy(out.data(), bytes_ + offset, out.size());
}

bool FileMapping::Store(size_t offset, std::span<const uint8_t> in) {
  return GuardedCopy(bytes_ + offset, in.data(), in.size());
}

FileMapping::~FileMapping() {
  if (bytes_ != nullptr) munmap(bytes_, length_);
}

bool FileMapping::Resize(size_t length) {
  if (length == 0) return false;
  void* moved = mremap(bytes_, length_, length, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return false;
  bytes_ = static_cast<uint8_t*>(moved);
  length_ = length;
  return true;
}

void FileMapping::Release() { madvise(bytes_, length_, MADV_DONTNEED); }

}  // namespace dos
