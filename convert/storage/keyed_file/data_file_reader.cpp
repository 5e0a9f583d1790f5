/*
 * Opens a data file read-only, takes the slot layout from its header and then fetches single slots
 * by number. Read depends on the length and count that a successful Open stored, and hands out
 * slots as they lie on disk, deleted ones included.
 */
#include "convert/storage/keyed_file/data_file_reader.h"

#include <array>

#include "convert/storage/keyed_file/data_file.h"
#include "convert/storage/keyed_file/keyed_file_format.h"
#include "convert/storage/keyed_file/keyed_file_names.h"

namespace kirva {

bool DataFileReader::Open(std::string_view name) {
  error_ = file_.Open(KfFileName(name, "DAT"), dos::kOpenRead);
  if (error_ != dos::kOk) return false;
  std::array<std::uint8_t, keyed::kDataHeaderBytes> bytes{};
  dos::DosResult<std::uint32_t> got = dos::ReadFileAt(file_.handle(), 0, bytes);
  keyed::DataHeader header;
  if (!got.ok() || got.value != bytes.size() || !keyed::DecodeDataHeader(bytes, header) ||
      header.recordLength < keyed::kMinRecordLength || header.allocated < 0) {
    // A short or unusable header is no DOS failure, so the error stays 0 while Open still returns
    // false.
    error_ = got.ok() ? dos::kOk : got.error;
    file_.Close();
    return false;
  }
  record_length_ = header.recordLength;
  allocated_ = header.allocated;
  index_count_ = header.IndexCount();
  in_use_ = header.inUse != 0;
  return true;
}

bool DataFileReader::Read(std::int32_t record_number, std::span<std::uint8_t> slot) {
  if (!file_.is_open() || record_number < 1 || record_number > allocated_ ||
      slot.size() < static_cast<std::size_t>(record_length_)) {
    return false;
  }
  std::int64_t offset = static_cast<std::int64_t>(record_number) * record_length_;
  // The DOS read takes an unsigned 32-bit offset; a larger one would wrap to a wrong slot in the
  // cast.
  if (offset > UINT32_MAX) return false;
  std::span<std::uint8_t> bytes = slot.first(static_cast<std::size_t>(record_length_));
  dos::DosResult<std::uint32_t> got = dos::ReadFileAt(file_.handle(), static_cast<std::uint32_t>(offset), bytes);
  if (!got.ok()) error_ = got.error;
  return got.ok() && got.value == bytes.size();
}

}  // namespace kirva
