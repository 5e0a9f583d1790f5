// The chunk-file unit: reads the chunks of one version-1 chunk file (USERSET.DAT, DATASET.DAT;
// format in chunk_file_format.h) at a time, and can create an empty chunk file. Every problem is
// handed to the message sink as one line, the message text, a blank and a code (the DOS error
// number, or 5 / 203 for the unit's own checks), and the operation goes on unless its comment
// says otherwise; callers decide from the boolean results. A file opened here is open for reading
// only; the unit closes it when it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion/version1/chunk_file_format.h"
#include "platform/dos/dos_files.h"

namespace kirva::conversion {

// Receives each message line of the unit, e.g. "In ReadChunkHeader failed to BlockRead 100".
using ChunkFileMessages = std::function<void(std::string_view line)>;

class ChunkFile {
 public:
  // `chunk6_area` is the caller's area for chunk 6 of DATASET.DAT (50 bytes; may be empty): it is
  // cleared now, and its byte 0 is set to 1 whenever a file of a version below 5 is opened. The
  // area must outlive the unit.
  ChunkFile(ChunkFileMessages messages, std::span<std::uint8_t> chunk6_area);
  ~ChunkFile();
  ChunkFile(const ChunkFile&) = delete;
  ChunkFile& operator=(const ChunkFile&) = delete;

  // Opens the file and reads its header. A file still open is reported ("A chunk file is already
  // open, ...") and closed. True when the open and the header read both succeeded.
  bool Open(std::string_view name);
  // Finds the chunk and copies min(its size, destination size) bytes to the destination; the rest
  // of the destination stays as it was. False when the entry or the chunk cannot be had.
  bool ReadChunk(std::string_view name, std::uint16_t number, std::span<std::uint8_t> destination);
  // Closes an open file (a failure is reported) and marks it closed. Always true.
  bool Close();

  // The steps behind the operations above, public for the tools and tests that need them.

  // Closes a file still open, then opens `name` for reading; a missing file is created empty
  // (CreateChunkFile). The file counts as open afterwards even when the open failed, so that the
  // next Open reports it. True when the file is open for reading.
  bool OpenChunkFile(std::string_view name);
  // Creates an empty chunk file (version 5, 10 empty entries, third word 2) and opens it again
  // for reading. True when it is open for reading at the end.
  bool CreateChunkFile(std::string_view name);
  // Reads the three header words (a word that cannot be read keeps the bytes that were read, the
  // rest zero). False only when no file is open.
  bool ReadChunkHeader();
  // Writes the three header words kept by the unit. False only when no file is open.
  bool WriteChunkHeader();
  // Map entry k, from 1 to entry_count(). False for a k outside the map (reported) or an entry
  // that cannot be read (not reported).
  bool GetMapEntry(std::uint32_t k, ChunkMapEntry& entry);
  // The last map entry with this name (cut to 4 characters, case matters) and number; an entry
  // matches only when its stored name is exactly that name (a stored length above 4 never
  // does). The search ends with nothing at the first entry that cannot be read.
  std::optional<ChunkMapEntry> FindChunk(std::string_view name, std::uint16_t number);
  // The chunk's bytes; none when they cannot all be read or the chunk is 64K or larger.
  std::optional<std::vector<std::uint8_t>> LoadChunk(const ChunkMapEntry& entry);

  bool is_open() const { return open_; }
  std::uint16_t version() const { return version_; }
  std::uint16_t entry_count() const { return entry_count_; }
  std::uint16_t third_word() const { return third_word_; }

 private:
  void Report(std::string_view text, int code) const;
  std::uint16_t ReadWord(std::string_view failure);
  void WriteWord(std::uint16_t value, std::string_view failure);

  ChunkFileMessages messages_;
  std::span<std::uint8_t> chunk6_area_;
  dos::File file_;
  bool open_ = false;
  std::uint16_t version_ = 0;
  std::uint16_t entry_count_ = 0;
  std::uint16_t third_word_ = 0;
};

}  // namespace kirva::conversion
