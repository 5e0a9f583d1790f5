/*
 * Checks the errno mapping with a table of pairs, then the caller's choice for a missing entry.
 */
#include "platform/dos/host_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace dos {
namespace {

TEST(HostError, ErrnoToDosError) {
  struct Case {
    int host;
    DosError dos;
  };
  // The rows are looked up without a second argument, so ENOENT expects the default kFileNotFound.
  // EACCES, EROFS and ENOTEMPTY have no case of their own and reach the switch's default.
  const Case cases[] = {{0, kOk},
                        {ENOENT, kFileNotFound},
                        {ENOTDIR, kPathNotFound},
                        {ENAMETOOLONG, kPathNotFound},
                        {EMFILE, kTooManyOpenFiles},
                        {EACCES, kAccessDenied},
                        {EROFS, kAccessDenied},
                        {ENOTEMPTY, kAccessDenied},
                        {EBADF, kInvalidHandle},
                        {ENOMEM, kInsufficientMemory},
                        {EXDEV, kNotSameDevice},
                        {ENOSPC, kDiskFull},
                        {EDQUOT, kDiskFull},
                        {EIO, kGeneralFailure},
                        {ENOMEDIUM, kDriveNotReady}};
  // Streaming the errno names the failing row.
  for (const Case& c : cases) EXPECT_EQ(DosErrorOfErrno(c.host), c.dos) << c.host;
  EXPECT_EQ(DosErrorOfErrno(ENOENT, kPathNotFound), kPathNotFound);
}

}  // namespace
}  // namespace dos
