// Test doubles for the backup set: simulated disks of a chosen capacity behind the VolumeMedia
// door (one disk in the drive at a time, each with its own files), with injected faults, and
// small engines whose next-volume steps insert the next disk as the backup and restore do.
// Only tests include this.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/backup/set_format/operation_status.h"
#include "tools/backup/set_format/volume_media.h"
#include "tools/backup/set_format/volume_reader.h"
#include "tools/backup/set_format/volume_writer.h"

namespace kirva::backup_test {

struct SimFile {
  std::vector<uint8_t> bytes;
  uint8_t attributes = kDosAttributeArchive;
  DosDateTime stamp;
};

struct SimDisk {
  size_t capacity = 1 << 20;  // bytes of file contents the disk holds
  std::map<std::string, SimFile> files;
  uint16_t read_error = 0;    // reported by every read when set
  uint16_t open_error = 0;    // reported by every open when set

  size_t Used() const {
    size_t used = 0;
    for (const auto& [name, f] : files) used += f.bytes.size();
    return used;
  }
};

class SimulatedDisks : public VolumeMedia {
 public:
  std::vector<SimDisk> disks;
  int inserted = -1;  // index into disks, -1: drive empty

  SimDisk* Current() { return inserted >= 0 && inserted < static_cast<int>(disks.size()) ? &disks[inserted] : nullptr; }

  bool FileExists(const std::string& path) override {
    SimDisk* d = Current();
    return d != nullptr && d->files.count(path) != 0;
  }
  uint16_t GetAttributes(const std::string& path, uint8_t& attributes) override {
    if (!FileExists(path)) return 2;
    attributes = Current()->files[path].attributes;
    return 0;
  }
  uint16_t SetAttributes(const std::string& path, uint8_t attributes) override {
    if (!FileExists(path)) return 2;
    Current()->files[path].attributes = attributes;
    return 0;
  }
  uint16_t Open(const std::string& path, VolumeOpenMode mode,
                std::unique_ptr<VolumeFile>& file) override;
};

class SimVolumeFile : public VolumeFile {
 public:
  SimVolumeFile(SimDisk& disk, std::string path, bool writable)
      : disk_(disk), path_(std::move(path)), writable_(writable) {}
  SimFile& File() { return disk_.files[path_]; }

  uint16_t Read(uint8_t* buffer, size_t count, size_t& done) override {
    done = 0;
    if (disk_.read_error != 0) return disk_.read_error;
    auto& bytes = File().bytes;
    done = pos_ < bytes.size() ? std::min(count, bytes.size() - pos_) : 0;
    std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(pos_), done, buffer);
    pos_ += done;
    return 0;
  }
  uint16_t Write(const uint8_t* buffer, size_t count, size_t& done) override {
    done = 0;
    if (!writable_) return 5;
    auto& bytes = File().bytes;
    const size_t inside = pos_ < bytes.size() ? bytes.size() - pos_ : 0;
    const size_t free_space = disk_.capacity - std::min(disk_.capacity, disk_.Used());
    done = std::min(count, inside + free_space);
    if (pos_ + done > bytes.size()) bytes.resize(pos_ + done);
    std::copy_n(buffer, done, bytes.begin() + static_cast<ptrdiff_t>(pos_));
    pos_ += done;
    return 0;
  }
  uint16_t Seek(uint32_t offset) override {
    pos_ = offset;
    return 0;
  }
  uint16_t AtEnd(bool& at_end) override {
    at_end = pos_ >= File().bytes.size();
    return 0;
  }
  uint16_t SetDateTime(DosDateTime stamp) override {
    File().stamp = stamp;
    return 0;
  }
  uint16_t Close() override { return 0; }

 private:
  SimDisk& disk_;
  std::string path_;
  bool writable_;
  size_t pos_ = 0;
};

inline uint16_t SimulatedDisks::Open(const std::string& path, VolumeOpenMode mode,
                                     std::unique_ptr<VolumeFile>& file) {
  SimDisk* d = Current();
  if (d == nullptr) return 152;  // drive not ready
  if (d->open_error != 0) return d->open_error;
  const bool exists = d->files.count(path) != 0;
  if (mode == VolumeOpenMode::kCreateReadWrite) {
    if (exists && (d->files[path].attributes & kDosAttributeReadOnly)) return 5;
    d->files[path].bytes.clear();
  } else if (!exists) {
    return 2;
  } else if (mode == VolumeOpenMode::kReadWrite && (d->files[path].attributes & kDosAttributeReadOnly)) {
    return 5;
  }
  file = std::make_unique<SimVolumeFile>(*d, path, mode != VolumeOpenMode::kReadOnly);
  return 0;
}

// A backup engine reduced to its disk handling: every new volume goes on the next disk.
class TestBackup : public VolumeWriter {
 public:
  TestBackup(SimulatedDisks& disks, bool removable) : VolumeWriter(disks), disks_(disks), removable_(removable) {}
  using VolumeWriter::set_volume_number;

 protected:
  bool NextVolume() override {
    if (volume_number() > 0) {
      if (!removable_) {
        status().Report(1006);
        return false;
      }
      CloseVolume(true);
      if (!status().ok()) return false;
    }
    set_volume_number(static_cast<uint16_t>(volume_number() + 1));
    if (removable_) {
      if (disks_.inserted + 1 >= static_cast<int>(disks_.disks.size())) {
        status().Report(kStatusUserQuit);
        return false;
      }
      ++disks_.inserted;
    }
    OpenVolumeForWriting(volume_number(), true);
    return status().ok();
  }

 private:
  SimulatedDisks& disks_;
  bool removable_;
};

// A restore engine reduced to its disk handling: disks are put in the drive in the order of
// `insert_order`; a disk that fails the check is recorded and the next one is tried; when none
// are left the user cancels.
class TestRestore : public VolumeReader {
 public:
  TestRestore(SimulatedDisks& disks, bool removable, std::vector<int> insert_order)
      : VolumeReader(disks), disks_(disks), removable_(removable), order_(std::move(insert_order)) {}
  std::vector<int> rejected;  // disks refused by the check

 protected:
  bool NextVolume() override {
    if (volume_number() > 0) {
      if (!removable_) {
        status().Report(kStatusCompressionFailed);
        return false;
      }
      CloseVolume();
      if (!status().ok()) return false;
    }
    set_volume_number(static_cast<uint16_t>(volume_number() + 1));
    if (removable_) {
      for (;;) {
        if (next_ >= order_.size()) {
          status().Report(kStatusUserQuit);
          return false;
        }
        disks_.inserted = order_[next_++];
        if (CheckVolume(volume_number())) break;
        rejected.push_back(disks_.inserted);
      }
    }
    OpenVolumeForReading(volume_number());
    return status().ok();
  }

 private:
  SimulatedDisks& disks_;
  bool removable_;
  std::vector<int> order_;
  size_t next_ = 0;
};

}  // namespace kirva::backup_test
