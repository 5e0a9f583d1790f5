/*
 * Fetches the colour scheme in use with two record reads: record 0 gives the scheme's number,
 * which then selects the record to return. The size and the number are checked before they are
 * relied on.
 */
#include "tools/shell/colour_file.h"

#include "platform/dos/dos_files.h"

namespace kirva::shell {
namespace {

// A short read counts as a failure, so a partly filled record is not used.
bool ReadRecord(dos::File& file, std::size_t record, ColourScheme* bytes) {
  if (!file.Seek(static_cast<std::int32_t>(record * colour_file::kRecordSize)).ok()) return false;
  const dos::DosResult<std::uint32_t> read = file.Read(*bytes);
  return read.ok() && read.value == colour_file::kRecordSize;
}

}  // namespace

std::optional<ColourScheme> ReadColourFile(const std::string& dos_path) {
  dos::File file;
  if (file.Open(dos_path, dos::kOpenReadWrite) != dos::kOk) return std::nullopt;
  const dos::DosResult<std::uint32_t> size = file.Size();
  if (!size.ok() || size.value != colour_file::kFileSize) return std::nullopt;
  ColourScheme record{};
  if (!ReadRecord(file, 0, &record)) return std::nullopt;
  // The number is copied out first, because the second read overwrites the same buffer.
  const int scheme = record[0];
  if (scheme < colour_file::kFirstScheme || scheme > colour_file::kLastScheme) return std::nullopt;
  if (!ReadRecord(file, static_cast<std::size_t>(scheme), &record)) return std::nullopt;
  return record;
}

}  // namespace kirva::shell
