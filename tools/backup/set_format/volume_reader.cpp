/*
 * Feeds the restore one continuous byte stream drawn from successive volume files. ReadSetHeader
 * comes first and takes the header and table through ReadStream, which then serves the file
 * streams, with CheckSetEnd after the last of them. When the open volume runs out, ReadStream
 * turns to ObtainVolume, which calls the derived class's NextVolume. The shared status stops
 * further reading once it holds a code.
 */
#include "tools/backup/set_format/volume_reader.h"

#include <array>
#include <new>

#include "tools/backup/set_format/set_check.h"
#include "tools/backup/set_format/volume_check.h"

namespace kirva {

VolumeReader::~VolumeReader() {
  if (file_ != nullptr) file_->Close();
}

std::string VolumeReader::VolumeFileName() const {
  return backup_format::VolumeFileName(source_directory_);
}

void VolumeReader::OpenVolumeForReading(uint16_t /*volume*/) {
  // A volume accepted by CheckVolume is already open after its header; opening it again would put
  // that header into the stream.
  if (file_ != nullptr) return;
  const uint16_t error = media_.Open(VolumeFileName(), VolumeOpenMode::kReadOnly, file_);
  status_.Report(error);
  if (error != 0) file_.reset();
}

bool VolumeReader::CheckVolume(uint16_t volume) {
  if (file_ != nullptr) CloseVolume();
  return CheckVolumeFile(media_, VolumeFileName(), volume, set_header_.set_date,
                         set_header_.set_time, file_);
}

void VolumeReader::CloseVolume() {
  if (file_ == nullptr) return;
  status_.Report(file_->Close());
  file_.reset();
}

bool VolumeReader::ObtainVolume() {
  // The step reports its failure; one that did not, or left no volume open, still must not
  // look like success.
  const bool obtained = NextVolume();
  // A code that NextVolume has already reported stands, such as 2 for a missing file.
  if (status_.ok() && (!obtained || file_ == nullptr)) status_.Report(kDosDiskReadError);
  return status_.ok();
}

void VolumeReader::ReadStream(uint8_t* bytes, size_t count) {
  if (!status_.ok()) return;
  if (file_ == nullptr && !ObtainVolume()) return;
  while (count > 0 && status_.ok()) {
    size_t done = 0;
    status_.Report(file_->Read(bytes, count, done));
    if (done > count) done = count;
    compressed_bytes_read_ =
        static_cast<int32_t>(static_cast<uint32_t>(compressed_bytes_read_) + done);
    bytes += done;
    count -= done;
    // Returning before the end test means that a read finishing exactly at a volume's end does not
    // ask for another volume.
    if (!status_.ok() || count == 0) return;
    bool at_end = false;
    status_.Report(file_->AtEnd(at_end));
    if (!status_.ok()) return;
    // A read that brings nothing counts as the end, so a volume can never hold the loop.
    if ((at_end || done == 0) && !ObtainVolume()) return;
  }
}

void VolumeReader::ReadSetHeader() {
  CloseVolume();
  volume_number_ = 0;
  // This also drops the date and time of a set read earlier, so volume 1 is not compared with
  // them.
  set_header_ = {};
  table_.clear();
  if (!status_.ok() || !ObtainVolume()) return;
  // CheckVolume leaves the file after its 44-byte header, but those bytes are also the start of
  // the set header.
  status_.Report(file_->Seek(0));
  std::array<uint8_t, backup_format::kSetHeaderSize> header{};
  ReadStream(header.data(), header.size());
  if (!status_.ok()) return;
  set_header_ = backup_format::DecodeSetHeader(header);
  if (set_header_.complete == 0) {
    status_.Report(kStatusSetIncomplete);
    return;
  }
  if (!SetHeaderIsSound(header)) {
    status_.Report(kStatusSetCorrupt);
    return;
  }
  int64_t total = 0;
  for (uint32_t k = 0; k < set_header_.entry_count && status_.ok(); ++k) {
    BackupFileEntry entry;
    uint8_t length = 0;
    ReadStream(&length, 1);
    if (!status_.ok()) return;
    if (length == 0 || length > backup_format::kMaxNameLength) {
      status_.Report(kStatusSetCorrupt);
      return;
    }
    std::array<uint8_t, backup_format::kMaxNameLength> name{};
    ReadStream(name.data(), length);
    std::array<uint8_t, backup_format::kEntryFixedSize> fields{};
    ReadStream(fields.data(), fields.size());
    if (!status_.ok()) return;
    entry.name.assign(name.begin(), name.begin() + length);
    DecodeEntryFields(fields, entry);
    if (!EntryIsSound(entry)) {
      status_.Report(kStatusSetCorrupt);
      return;
    }
    // The sum is 64 bits wide because two entries of 2,000,000,000 bytes would already overflow 32
    // bits.
    total += entry.uncompressed_size;
    try {
      table_.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
      status_.Report(kStatusLowMemory);
    }
  }
  if (status_.ok() && total != set_header_.total_size) status_.Report(kStatusSetCorrupt);
}

void VolumeReader::CheckSetEnd() {
  if (!status_.ok()) return;
  bool at_end = false;
  // A failing AtEnd is reported as a corrupt set, not under its own error number.
  if (file_ == nullptr || file_->AtEnd(at_end) != 0 || !at_end || volume_number_ != set_header_.volume_count) {
    status_.Report(kStatusSetCorrupt);
  }
}

}  // namespace kirva
