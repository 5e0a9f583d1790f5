// A file's bytes seen in memory and shared with the file: what is stored there is the file's at
// once, for every reader of the file, and stays when the process ends or is killed (the host
// writes it to the medium in its own time, as it does a write). A mapping never grows the file:
// only bytes the file holds may be touched, so a caller grows the file with a write first (a
// full disk then fails that write, never a touch of the mapping). Host drives offer mappings;
// a floppy image or a drive with faults laid on offers none, and the caller keeps to reads and
// writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace dos {

using Handle = uint16_t;

class FileMapping {
 public:
  // `written`: shared with the open file, which counts the stores as writes (the archive bit)
  // once it is set.
  FileMapping(uint8_t* bytes, size_t length, std::shared_ptr<bool> written);
  ~FileMapping();  // unmaps; the bytes stay the file's
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  uint8_t* bytes() const { return bytes_; }
  // Copy out of and into the mapping's bytes [offset, offset + size). False where the host cannot
  // give a page (a medium that fails to read it, or the file cut short by another handle): the
  // signal that would end the process then is caught, and part of the copy may be done.
  bool Load(size_t offset, std::span<uint8_t> out) const;
  bool Store(size_t offset, std::span<const uint8_t> in);
  size_t length() const { return length_; }
  // Makes the mapping `length` bytes long (the file must hold them); the bytes may move, the
  // pages already touched stay. False when the host refuses: the mapping is as it was.
  bool Resize(size_t length);
  // Lets the host take back the memory of the pages touched so far (they count as the process's
  // own while mapped); the bytes stay the file's, stores included, and read the same after.
  void Release();
  // To be called when bytes are stored through the mapping: the file counts as written.
  void Stored() { *written_ = true; }

 private:
  uint8_t* bytes_;
  size_t length_;
  std::shared_ptr<bool> written_;
};

// The first `length` bytes (at least 1) of a file open for reading and writing, for reading and
// writing. Null when the drive offers no mapping, the handle is not open for both, or the host
// refuses one.
std::unique_ptr<FileMapping> MapFile(Handle handle, uint32_t length);

}  // namespace dos
