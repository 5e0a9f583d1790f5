/*
 * Serves chunks out of one open DOS file, going back to the file for the map at every lookup
 * instead of keeping it in memory. Open runs OpenChunkFile, which passes a missing file to
 * CreateChunkFile, and then ReadChunkHeader. The entry count read there bounds GetMapEntry and
 * places the data area in LoadChunk, so a header read must come before a lookup. Header reads, map
 * reads and chunk loads each seek first and can follow one another in any order.
 */
#include "convert/conversion/version1/chunk_file.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/byte_fields.h"
#include "common/length_text.h"

namespace kirva::conversion {

using namespace chunk_format;

namespace {

// A file name the run-time can hold: 1 to 79 characters (longer names are cut).
constexpr std::size_t kLongestFileName = 79;

}  // namespace

// The area is cleared here and not again: a later open of an old file sets byte 0, and nothing in
// the unit sets it back to 0.
ChunkFile::ChunkFile(ChunkFileMessages messages, std::span<std::uint8_t> chunk6_area)
    : messages_(std::move(messages)), chunk6_area_(chunk6_area) {
  std::fill(chunk6_area_.begin(), chunk6_area_.end(), std::uint8_t{0});
}

// Closes the file directly, not through Close(), so a failure at this point gives no message.
ChunkFile::~ChunkFile() { file_.Close(); }

void ChunkFile::Report(std::string_view text, int code) const {
  if (!messages_) return;
  std::string line(text);
  line += ' ';
  line += std::to_string(code);
  messages_(line);
}

bool ChunkFile::Open(std::string_view name) {
  if (open_) Report("A chunk file is already open, multiple files not supported.", kUnitMessageCode);
  return OpenChunkFile(name) && ReadChunkHeader();
}

bool ChunkFile::OpenChunkFile(std::string_view name) {
  if (open_) {
    if (dos::DosError error = file_.Close(); error != dos::kOk) {
      Report("In OpenChunkFile could not close old file", error);
    }
    // Cleared even after a failed close, so that the new name is still tried.
    open_ = false;
  }
  // The name is reported in full and then cut: one of 100 characters is opened by its first 79. An
  // empty name is reported too but still goes to the DOS open, which decides the result.
  if (name.empty() || name.size() > kLongestFileName) {
    Report("In OpenChunkFile name=" + std::string(name), dos::kPathNotFound);
    name = name.substr(0, kLongestFileName);
  }
  const dos::DosError error = file_.Open(name, dos::kOpenRead);
  open_ = true;
  // Only "file not found" leads to a new file; a missing directory or a refused open ends below
  // with false.
  if (error == dos::kFileNotFound) return CreateChunkFile(name);
  if (error != dos::kOk) {
    Report("In OpenChunkFile unable to reset", error);
    return false;
  }
  return true;
}

bool ChunkFile::CreateChunkFile(std::string_view name) {
  // A failed create does not end the method: the writes below still run and report for themselves,
  // and the reopening at the end decides the result.
  if (dos::DosError error = file_.Create(name); error != dos::kOk) Report("Unable to create file.", error);
  open_ = true;
  version_ = kCreatedVersion;
  entry_count_ = kCreatedEntryCount;
  third_word_ = kCreatedThirdWord;
  if (!WriteChunkHeader()) Report("Unable to write chunk header", kUnitMessageCode);

  std::array<std::uint8_t, kMapEntrySize> empty{};
  FormatChunkMapEntry(ChunkMapEntry{std::string(kEmptyEntryName), 0, 0, 0}, empty);
  // The header write leaves the position at 6, where entry 1 starts, so writes in a row fill the
  // map without a seek, up to 6 + 16 * 10 = 166 bytes.
  for (int k = 1; k <= kCreatedEntryCount; ++k) {
    const dos::DosResult<std::uint32_t> written = file_.Write(empty);
    if (!written.ok()) {
      Report("error in CreateChunkFile", written.error);
    } else if (written.value != empty.size()) {
      Report("error in CreateChunkFile", dos::kDiskFull);
    }
  }
  if (dos::DosError error = file_.Close(); error != dos::kOk) {
    Report("In CreateChunkFile could not close old file", error);
  }
  if (dos::DosError error = file_.Open(name, dos::kOpenRead); error != dos::kOk) {
    Report("In CreateChunkFile unable to reset", error);
    return false;
  }
  return true;
}

std::uint16_t ChunkFile::ReadWord(std::string_view failure) {
  std::array<std::uint8_t, 2> bytes{};
  const dos::DosResult<std::uint32_t> read = file_.Read(bytes);
  if (!read.ok()) {
    Report(failure, read.error);
  } else if (read.value != bytes.size()) {
    Report(failure, dos::kDiskRead);  // a short read of a fixed-size block
  }
  return *ReadU16(bytes, 0);
}

void ChunkFile::WriteWord(std::uint16_t value, std::string_view failure) {
  std::array<std::uint8_t, 2> bytes{};
  WriteU16(bytes, 0, value);
  const dos::DosResult<std::uint32_t> written = file_.Write(bytes);
  if (!written.ok()) {
    Report(failure, written.error);
  } else if (written.value != bytes.size()) {
    Report(failure, dos::kDiskFull);
  }
}

bool ChunkFile::ReadChunkHeader() {
  if (!open_) {
    Report("Trying to ReadChunkHeader with file closed.", kUnitMessageCode);
    return false;
  }
  if (const auto sought = file_.Seek(0); !sought.ok()) Report("In ReadChunkHeader failed to seek", sought.error);
  version_ = ReadWord("In ReadChunkHeader failed to BlockRead");
  entry_count_ = ReadWord("In ReadChunkHeader failed to BlockRead 2");
  third_word_ = ReadWord("In ReadChunkHeader failed to BlockRead 2");
  // A version word that could not be read at all counts as 0, which is below 5 and so sets the
  // mark too.
  if (version_ < kCurrentVersion && !chunk6_area_.empty()) chunk6_area_[0] = 1;
  return true;
}

bool ChunkFile::WriteChunkHeader() {
  if (!open_) {
    Report("Trying to WriteChunkHeader with file closed.", kUnitMessageCode);
    return false;
  }
  if (const auto sought = file_.Seek(0); !sought.ok()) Report("In WriteChunkHeader failed to seek", sought.error);
  WriteWord(version_, "In WriteChunkHeader failed to BlockWrite");
  WriteWord(entry_count_, "In WriteChunkHeader failed to BlockWrite 2");
  WriteWord(third_word_, "In WriteChunkHeader failed to BlockWrite 3");
  return true;
}

bool ChunkFile::GetMapEntry(std::uint32_t k, ChunkMapEntry& entry) {
  if (k == 0 || k > entry_count_) {
    Report("Invalid map entry number in GetMapEntry", kUnitMessageCode);
    return false;
  }
  // The entry count has 16 bits, so the largest offset is 16 * 65535 - 10 = 1048550, within the
  // signed 32-bit range of a seek.
  if (!file_.Seek(static_cast<std::int32_t>(MapEntryOffset(k))).ok()) return false;
  std::array<std::uint8_t, kMapEntrySize> bytes{};
  const dos::DosResult<std::uint32_t> read = file_.Read(bytes);
  if (!read.ok() || read.value != bytes.size()) return false;
  entry = *ParseChunkMapEntry(bytes);
  return true;
}

std::optional<ChunkMapEntry> ChunkFile::FindChunk(std::string_view name, std::uint16_t number) {
  const std::string wanted = CutText(name, kNameLength);
  std::optional<ChunkMapEntry> found;
  // Goes on after a match, because a later equal entry replaces it. An unreadable entry therefore
  // discards a match already found.
  for (std::uint32_t k = 1; k <= entry_count_; ++k) {
    ChunkMapEntry entry;
    if (!GetMapEntry(k, entry)) return std::nullopt;
    if (!entry.name_cut && entry.name == wanted && entry.number == number) found = entry;
  }
  return found;
}

std::optional<std::vector<std::uint8_t>> ChunkFile::LoadChunk(const ChunkMapEntry& entry) {
  // Added in 64 bits, since a damaged offset near 4 GB would wrap in 32. With 10 entries, offset
  // 20 gives 166 + 20 = 186.
  const std::uint64_t position = DataAreaOffset(entry_count_) + entry.offset;
  // Only a message: a chunk of size 0 behind the end can still be had.
  if (const auto size = file_.Size(); size.ok() && position > size.value) {
    Report("Computed offset in LoadChunk is too large.", kChunkMessageCode);
  }
  const bool sought = position <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) &&
                      file_.Seek(static_cast<std::int32_t>(position)).ok();
  // Sizes 65520 to 65535 are reported here and loaded all the same.
  if (entry.size > kLargestSupportedChunk) {
    Report("Chunks larger than 64K not currently supported.", kChunkMessageCode);
  }
  // A chunk of 64K or more is never had, so its bytes are not even taken from memory.
  if (entry.size >= kChunkLimit || !sought) return std::nullopt;
  std::vector<std::uint8_t> bytes(entry.size);
  const dos::DosResult<std::uint32_t> read = file_.Read(bytes);
  if (!read.ok() || read.value != entry.size) return std::nullopt;
  return bytes;
}

bool ChunkFile::ReadChunk(std::string_view name, std::uint16_t number, std::span<std::uint8_t> destination) {
  const std::optional<ChunkMapEntry> entry = FindChunk(name, number);
  if (!entry) return false;
  // The whole chunk is loaded even for a smaller destination, so an unreadable tail loses the
  // chunk although only its start was wanted.
  const std::optional<std::vector<std::uint8_t>> chunk = LoadChunk(*entry);
  if (!chunk) return false;
  const std::size_t count = std::min(chunk->size(), destination.size());
  std::copy_n(chunk->begin(), count, destination.begin());
  return true;
}

bool ChunkFile::Close() {
  if (open_) {
    if (dos::DosError error = file_.Close(); error != dos::kOk) {
      Report("In OpenChunkFile could not close old file", error);
    }
    open_ = false;
  }
  return true;
}

}  // namespace kirva::conversion
