/*
 * Keeps pages in a DOS file, each starting at its number times kTempPageSize. Reads and writes
 * seek first, so pages can be visited in any order. The device takes over the created file; a
 * failed creation gives null.
 */
#include "convert/storage/temporary_index/page_file.h"

#include <algorithm>

#include "platform/dos/dos_files.h"

namespace kirva::storage {
namespace {

// The temporary B-tree's pages in one DOS file; a page beyond the end reads as zeros.
class DosPageDevice : public PageDevice {
 public:
  explicit DosPageDevice(dos::File file) : file_(std::move(file)) {}

  bool ReadPage(std::uint32_t page, std::span<std::uint8_t> bytes) override {
    if (!Seek(page)) return false;
    dos::DosResult<std::uint32_t> read = file_.Read(bytes);
    if (!read.ok()) return false;
    // A short read is no error; clearing the tail keeps stale buffer bytes from passing as page
    // data.
    std::fill(bytes.begin() + std::min<std::size_t>(read.value, bytes.size()), bytes.end(), std::uint8_t{0});
    return true;
  }

  bool WritePage(std::uint32_t page, std::span<const std::uint8_t> bytes) override {
    if (!Seek(page)) return false;
    dos::DosResult<std::uint32_t> written = file_.Write(bytes);
    // A partial write counts as failure even if the call succeeded.
    return written.ok() && written.value == bytes.size();
  }

  bool Close() override { return file_.Close() == dos::kOk; }

 private:
  bool Seek(std::uint32_t page) {
    std::uint64_t offset = static_cast<std::uint64_t>(page) * kTempPageSize;
    // The 64-bit product cannot wrap before this check; the seek takes a signed 32-bit offset.
    if (offset > 0x7FFFFFFF) return false;
    return file_.Seek(static_cast<std::int32_t>(offset)).ok();
  }

  dos::File file_;
};

}  // namespace

std::unique_ptr<PageDevice> CreatePageFile(const std::string& name) {
  dos::File file;
  if (file.Create(name) != dos::kOk) return nullptr;
  return std::make_unique<DosPageDevice>(std::move(file));
}

}  // namespace kirva::storage
