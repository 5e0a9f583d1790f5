/*
 * Ties the help system's stream and sink interfaces to the DOS file calls, turning their error
 * codes into null, false or an OutputResult. For reading, the file and its size, taken once at
 * opening, move into a stream that checks each request against that size. For writing, an append
 * and a save that needs a final commit both feed WriteHelpText through one sink template.
 */
#include "tools/help/help_dos_files.h"

#include <limits>

#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/file_save.h"
#include "tools/help/help_text_output.h"

namespace kirva::help {
namespace {

class DosHelpStream final : public HelpStream {
 public:
  explicit DosHelpStream(dos::File file, std::int64_t size) : file_(std::move(file)), size_(size) {}

  std::int64_t Size() const override { return size_; }

  bool ReadAt(std::int64_t position, std::span<std::uint8_t> out) override {
    // The order keeps the subtraction from going negative: with size 100 and position 98, a
    // request for 3 bytes fails because only 2 remain. The last test protects the narrowing cast
    // in the seek.
    if (position < 0 || position > size_ || static_cast<std::int64_t>(out.size()) > size_ - position ||
        position > std::numeric_limits<std::int32_t>::max()) {
      return false;
    }
    if (!file_.Seek(static_cast<std::int32_t>(position)).ok()) return false;
    const dos::DosResult<std::uint32_t> read = file_.Read(out);
    return read.ok() && read.value == out.size();
  }

 private:
  dos::File file_;
  std::int64_t size_;
};

// Writes to a dos::File (an append) or a dos::FileSave (a new file or the printer).
template <typename Output>
class DosTextSink final : public HelpTextSink {
 public:
  explicit DosTextSink(Output& output) : output_(output) {}
  bool Write(std::string_view bytes) override {
    const dos::DosResult<std::uint32_t> written =
        output_.Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // A full disk can take fewer bytes without an error code, so the count must match too.
    return written.ok() && written.value == bytes.size();
  }

 private:
  // Not owned: the file or save must outlive the sink, and the caller closes or commits it.
  Output& output_;
};

}  // namespace

std::unique_ptr<HelpStream> OpenDosHelpStream(const std::string& name) {
  dos::File file;
  if (file.Open(name, dos::kOpenRead) != dos::kOk) return nullptr;
  const dos::DosResult<std::uint32_t> size = file.Size();
  if (!size.ok()) return nullptr;
  return std::make_unique<DosHelpStream>(std::move(file), size.value);
}

bool DosFileExists(const std::string& name) {
  const dos::DosResult<std::uint8_t> attributes = dos::GetFileAttributes(name);
  return attributes.ok() && (attributes.value & (dos::kAttrDirectory | dos::kAttrVolumeLabel)) == 0;
}

OutputResult WriteHelpTextToDestination(HelpTopic& topic, const std::string& destination, bool append) {
  if (append) {
    dos::File file;
    // Without the seek the new text would overwrite the start of the old.
    if (file.Open(destination, dos::kOpenWrite) != dos::kOk || !file.Seek(0, dos::SeekOrigin::kEnd).ok()) {
      return OutputResult::kNotOpened;
    }
    DosTextSink sink(file);
    const bool written = WriteHelpText(topic, sink);
    // Closing comes before the results are combined, so a failed write still closes the file and a
    // failed close counts as a failed write.
    const bool closed = file.Close() == dos::kOk;
    return written && closed ? OutputResult::kWritten : OutputResult::kWriteFailed;
  }
  // Overwriting goes into a new file that takes the old one's place only when whole, so that a
  // failed output leaves the old file as it was.
  dos::FileSave save;
  if (save.Begin(destination) != dos::kOk) return OutputResult::kNotOpened;
  DosTextSink sink(save);
  if (!WriteHelpText(topic, sink)) return OutputResult::kWriteFailed;
  return save.Commit() == dos::kOk ? OutputResult::kWritten : OutputResult::kWriteFailed;
}

}  // namespace kirva::help
