/*
 * Turns a backup's header, file table and data bytes into a chain of volume files. WriteStream is
 * the hub: when nothing is open or a write comes back short, it runs NextVolume through
 * ObtainVolume, and that step normally comes back in through OpenVolumeForWriting, which sends the
 * new volume's header through WriteStream again. volume1_bytes_ outlives the closing of volume 1,
 * so that RewriteSetHeader can tell whether the final header and table still fit there.
 */
#include "tools/backup/set_format/volume_writer.h"

#include "tools/backup/set_format/volume_check.h"

namespace kirva {

VolumeWriter::~VolumeWriter() {
  if (file_ != nullptr) file_->Close();
}

std::string VolumeWriter::VolumeFileName() const {
  return backup_format::VolumeFileName(destination_directory_);
}

std::string VolumeWriter::WritingFileName() const {
  return writing_file_name_.empty() ? VolumeFileName() : writing_file_name_;
}

std::vector<uint8_t> VolumeWriter::HeaderAndTable(bool provisional) const {
  const auto header = backup_format::EncodeSetHeader(set_header_);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  for (const BackupFileEntry& entry : table_) {
    if (entry.stored()) AppendFileEntry(entry, provisional, bytes);
  }
  return bytes;
}

void VolumeWriter::OpenVolumeForWriting(uint16_t volume, bool create) {
  if (file_ != nullptr) return;
  const std::string path = WritingFileName();
  uint8_t attributes = 0;
  // A volume closed with the stamp is read-only, and RewriteSetHeader has to open volume 1 again.
  if (media_.FileExists(path) && media_.GetAttributes(path, attributes) == 0 &&
      (attributes & kDosAttributeReadOnly) != 0) {
    status_.Report(media_.SetAttributes(path, attributes & ~kDosAttributeReadOnly));
  }
  if (!status_.ok()) return;
  const uint16_t error = media_.Open(
      path, create ? VolumeOpenMode::kCreateReadWrite : VolumeOpenMode::kReadWrite, file_);
  status_.Report(error);
  if (error != 0 || file_ == nullptr) {
    file_.reset();
    return;
  }
  open_volume_ = volume;
  volume_bytes_ = 0;
  if (!create) return;
  if (volume == 1) {
    volume1_bytes_ = 0;
    const std::vector<uint8_t> bytes = HeaderAndTable(true);
    WriteStream(bytes.data(), bytes.size());
  } else {
    const auto header =
        backup_format::BuildVolumeHeader(volume, set_header_.set_date, set_header_.set_time);
    WriteStream(header.data(), header.size());
  }
}

bool VolumeWriter::ObtainVolume() {
  // The step reports its failure; one that did not, or left no volume open, still must not
  // look like success.
  const bool obtained = NextVolume();
  if (status_.ok() && (!obtained || file_ == nullptr)) status_.Report(kDosDiskWriteError);
  return status_.ok();
}

void VolumeWriter::WriteStream(const uint8_t* bytes, size_t count) {
  if (!status_.ok()) return;
  if (file_ == nullptr && !ObtainVolume()) return;
  while (count > 0 && status_.ok()) {
    size_t done = 0;
    status_.Report(file_->Write(bytes, count, done));
    if (done > count) done = count;
    // Adds as unsigned, because a total past 2147483647 would overflow the signed type; the count
    // wraps instead.
    compressed_bytes_written_ =
        static_cast<int32_t>(static_cast<uint32_t>(compressed_bytes_written_) + done);
    if (open_volume_ == 1) volume1_bytes_ += static_cast<uint32_t>(done);
    volume_bytes_ += done;
    bytes += done;
    count -= done;
    if (!status_.ok() || count == 0) return;
    // The disk is full. A volume that took no byte of the stream beyond its own header would
    // only lead to the next one, without end.
    const size_t own_header = open_volume_ == 1 ? 0 : backup_format::kVolumeHeaderSize;
    if (volume_bytes_ <= own_header) {
      status_.Report(kDosDiskWriteError);
      return;
    }
    if (!ObtainVolume()) return;
  }
}

void VolumeWriter::CloseVolume(bool stamp) {
  if (file_ == nullptr) return;
  // The date is set through the open file and the attribute through the path, so the close stands
  // between them.
  if (stamp) {
    if (auto dos = DosDateTimeOf(set_header_.set_date, set_header_.set_time)) {
      status_.Report(file_->SetDateTime(*dos));
    }
  }
  status_.Report(file_->Close());
  file_.reset();
  if (stamp) status_.Report(media_.SetAttributes(WritingFileName(), kDosAttributeReadOnly));
}

void VolumeWriter::RewriteSetHeader() {
  if (!status_.ok()) return;
  // Needs the last volume closed first: with one open this returns at once, and the header would
  // land in that volume.
  OpenVolumeForWriting(1, false);
  if (!status_.ok()) return;
  status_.Report(file_->Seek(0));
  set_header_.complete = 1;
  const std::vector<uint8_t> bytes = HeaderAndTable(false);
  if (status_.ok()) {
    if (bytes.size() > volume1_bytes_) {
      status_.Report(kDosDiskWriteError);
    } else {
      // Written straight to the file, since WriteStream would answer a short write by asking for
      // another volume.
      size_t done = 0;
      status_.Report(file_->Write(bytes.data(), bytes.size(), done));
      if (done < bytes.size()) status_.Report(kDosDiskWriteError);
    }
  }
  CloseVolume(true);
}

bool VolumeWriter::CheckVolume(uint16_t volume) {
  std::unique_ptr<VolumeFile> opened;
  const bool ok = CheckVolumeFile(media_, VolumeFileName(), volume, set_header_.set_date,
                                  set_header_.set_time, opened);
  if (opened != nullptr) opened->Close();
  return ok;
}

}  // namespace kirva
