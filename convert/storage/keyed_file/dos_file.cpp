#include "convert/storage/keyed_file/dos_file.h"

#include <algorithm>
#include <array>
#include <limits>

#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/keyed_file_format.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"

namespace kirva::keyed {
namespace {

// DOS functions, as recorded with the first DOS error of an operation.
constexpr uint16_t kFnCreate = 0x3C;
constexpr uint16_t kFnOpen = 0x3D;
constexpr uint16_t kFnClose = 0x3E;
constexpr uint16_t kFnRead = 0x3F;
constexpr uint16_t kFnWrite = 0x40;
constexpr uint16_t kFnSeek = 0x42;
constexpr uint16_t kFnCommit = 0x68;

// A mapped file grows by an eighth of its length at a time, at least this much.
constexpr int64_t kMappedGrowth = 256 * 1024;
constexpr int64_t kFillPiece = 60 * 1024;
// What the pages of one mapped file may hold of the process's memory before they are given back.
// A larger file is read by read calls, which bring nothing into the process's memory: reads
// there fall anywhere, and pages brought in for them would have to be given back all the time.
constexpr int64_t kMappedResidentBudget = 8 * 1024 * 1024;
constexpr int64_t kPageBytes = 4096;

// The engine answers critical errors itself (10110): no prompt while it works.
struct QuietCriticalErrors {
  // Prompts stay off while this object lives, so functions declare one as a local ahead of their
  // DOS calls.
  dos::CriticalErrorPromptOff off;
};

// The upper limit is that of a signed 32-bit position, which Seek passes to DOS.
bool FitsSeek(int64_t offset) {
  return offset >= 0 && offset <= std::numeric_limits<int32_t>::max();
}

}  // namespace

DosFile::~DosFile() {
  if (IsOpen() && (hold_ || Mapped() || HasRoom())) {
    EngineResult kept = Result();  // a destructor reports nothing
    WriteBack();
    Result() = kept;
  }
  map_.reset();
  if (IsOpen() && owned_) dos::CloseFile(static_cast<dos::Handle>(handle_));
}

void DosFile::Borrow(int handle) {
  handle_ = handle;
  owned_ = false;
}

bool DosFile::Create(const std::string& name) {
  QuietCriticalErrors quiet;
  auto result = dos::CreateFile(name);
  if (!result.ok()) return FailDos(result.error, kFnCreate, false);
  handle_ = result.value;
  owned_ = true;
  name_ = name;
  readOnly_ = false;
  return true;
}

bool DosFile::Open(const std::string& name, bool readOnly) {
  QuietCriticalErrors quiet;
  auto result = dos::OpenFile(name, readOnly ? dos::kOpenRead : dos::kOpenReadWrite);
  if (!result.ok()) return FailDos(result.error, kFnOpen, readOnly);
  handle_ = result.value;
  owned_ = true;
  name_ = name;
  readOnly_ = readOnly;
  return true;
}

bool DosFile::Close() {
  if (!IsOpen()) return true;
  bool written = !(hold_ || Mapped() || HasRoom()) || WriteBack();
  hold_ = false;
  roomEnd_ = -1;
  roomUnknown_ = false;
  blocks_.clear();
  map_.reset();
  if (!owned_) {
    handle_ = -1;
    return written;
  }
  QuietCriticalErrors quiet;
  dos::DosError error = dos::CloseFile(static_cast<dos::Handle>(handle_));
  handle_ = -1;
  if (error != dos::kOk) {
    FailDos(error, kFnClose, readOnly_);
    return Fail(kKfCloseFailed);
  }
  return written;
}

bool DosFile::Seek(int64_t offset) {
  if (!FitsSeek(offset)) return FailDos(dos::kInvalidFunction, kFnSeek, readOnly_);
  auto result = dos::SeekFile(static_cast<dos::Handle>(handle_), static_cast<int32_t>(offset),
                              dos::SeekOrigin::kStart);
  if (!result.ok()) return FailDos(result.error, kFnSeek, readOnly_);
  return true;
}

bool DosFile::ReadSomeAt(int64_t offset, std::span<uint8_t> bytes, size_t& got) {
  if (Mapped()) return MappedReadSomeAt(offset, bytes, got);
  if (HasRoom()) {
    // The room past the file's end reads as the end.
    got = 0;
    if (offset >= roomSize_) return FitsSeek(offset) || FailDos(dos::kInvalidFunction, kFnSeek, readOnly_);
    return DirectReadSomeAt(offset, bytes.first(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(bytes.size()), roomSize_ - offset))), got);
  }
  if (!Buffered()) return DirectReadSomeAt(offset, bytes, got);
  got = 0;
  if (!FitsSeek(offset)) return FailDos(dos::kInvalidFunction, kFnSeek, readOnly_);
  while (got < bytes.size()) {
    int64_t at = offset + static_cast<int64_t>(got);
    Block* block = BlockAt(at);
    if (block == nullptr) return false;
    size_t inside = static_cast<size_t>(at - block->start);
    if (inside >= block->valid) break;
    size_t piece = std::min(bytes.size() - got, block->valid - inside);
    std::copy_n(block->bytes.begin() + static_cast<std::ptrdiff_t>(inside), piece, bytes.begin() + static_cast<std::ptrdiff_t>(got));
    got += piece;
    if (block->valid < blockBytes_) break;  // the end of the file
  }
  return true;
}

bool DosFile::DirectReadSomeAt(int64_t offset, std::span<uint8_t> bytes, size_t& got) {
  QuietCriticalErrors quiet;
  got = 0;
  if (!FitsSeek(offset)) return FailDos(dos::kInvalidFunction, kFnSeek, readOnly_);
  while (got < bytes.size()) {
    size_t piece = std::min<size_t>(bytes.size() - got, kMaxTransfer);
    auto result = dos::ReadFileAt(static_cast<dos::Handle>(handle_), static_cast<uint32_t>(offset + got),
                                  bytes.subspan(got, piece));
    if (!result.ok()) return FailDos(result.error, kFnRead, readOnly_);
    got += result.value;
    // A short piece means the end of the file was reached, which is a success here.
    if (result.value < piece) break;
  }
  return true;
}

bool DosFile::ReadAt(int64_t offset, std::span<uint8_t> bytes) {
  size_t got = 0;
  if (!ReadSomeAt(offset, bytes, got)) return false;
  return got == bytes.size() || Fail(kKfShortRead);
}

bool DosFile::ReadAheadAt(int64_t offset, std::span<uint8_t> bytes, size_t& got) {
  QuietCriticalErrors quiet;
  got = 0;
  if (!FitsSeek(offset) || bytes.size() > kMaxTransfer) return false;
  if (Mapped()) return MappedReadSomeAt(offset, bytes, got);  // the disk holds the fill past the end
  auto result = dos::ReadFileAt(static_cast<dos::Handle>(handle_), static_cast<uint32_t>(offset), bytes);
  if (!result.ok()) return false;
  got = result.value;
  return true;
}

bool DosFile::WriteAt(int64_t offset, std::span<const uint8_t> bytes) {
  if (hold_) return HoldAt(offset, bytes);
  return WriteNowAt(offset, bytes);
}

bool DosFile::WriteNowAt(int64_t offset, std::span<const uint8_t> bytes) {
  if (Mapped()) return MappedWriteAt(offset, bytes);
  if (HasRoom()) {
    if (!DirectWriteAt(offset, bytes)) return false;
    roomSize_ = std::max(roomSize_, offset + static_cast<int64_t>(bytes.size()));
    return true;
  }
  if (!Buffered()) return DirectWriteAt(offset, bytes);
  if (!DirectWriteAt(offset, bytes)) {
    if (!hold_) blocks_.clear();  // what reached the disk is not known: read it from there from now on
    return false;
  }
  CopyIntoBlocks(offset, bytes);
  size_ = std::max(size_, offset + static_cast<int64_t>(bytes.size()));
  return true;
}

void DosFile::CopyIntoBlocks(int64_t offset, std::span<const uint8_t> bytes) {
  int64_t end = offset + static_cast<int64_t>(bytes.size());
  const int64_t size = static_cast<int64_t>(blockBytes_);
  for (int64_t start = offset - offset % size; start < end; start += size) {
    int slot = ResidentAt(start);
    if (slot < 0) continue;
    Block& block = blocks_[static_cast<size_t>(slot)];  // the copies in memory keep up with the disk
    int64_t from = std::max(offset, block.start);
    int64_t to = std::min(end, block.start + size);
    std::copy(bytes.begin() + (from - offset), bytes.begin() + (to - offset),
              block.bytes.begin() + (from - block.start));
    block.valid = std::max(block.valid, static_cast<size_t>(to - block.start));
  }
}

bool DosFile::HoldAt(int64_t offset, std::span<const uint8_t> bytes) {
  int64_t end = offset + static_cast<int64_t>(bytes.size());
  if (!FitsSeek(offset) || !FitsSeek(end)) return FailDos(dos::kInvalidFunction, kFnSeek, readOnly_);
  size_t done = 0;
  while (done < bytes.size()) {
    int64_t at = offset + static_cast<int64_t>(done);
    Block* block = BlockAt(at);
    if (block == nullptr) return false;
    size_t inside = static_cast<size_t>(at - block->start);
    size_t piece = std::min(bytes.size() - done, blockBytes_ - inside);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(done), piece,
                block->bytes.begin() + static_cast<std::ptrdiff_t>(inside));
    block->valid = std::max(block->valid, inside + piece);
    // Only the bytes changed go back: a record rewritten here and there costs its own length.
    block->dirtyFrom = block->dirty ? std::min(block->dirtyFrom, inside) : inside;
    block->dirtyTo = block->dirty ? std::max(block->dirtyTo, inside + piece) : inside + piece;
    block->dirty = true;
    done += piece;
  }
  size_ = std::max(size_, end);
  return true;
}

bool DosFile::WriteBlock(Block& block) {
  if (!block.dirty) return true;
  std::span<const uint8_t> changed(block.bytes.data() + block.dirtyFrom, block.dirtyTo - block.dirtyFrom);
  if (!DirectWriteAt(block.start + static_cast<int64_t>(block.dirtyFrom), changed)) return false;
  block.dirty = false;
  return true;
}

bool DosFile::WriteBack() {
  if (Mapped()) return CutTail();
  if (HasRoom()) return CutRoom();
  std::vector<Block*> held;
  for (Block& block : blocks_)
    if (block.dirty) held.push_back(&block);
  std::sort(held.begin(), held.end(), [](const Block* a, const Block* b) { return a->start < b->start; });
  for (Block* block : held)
    if (!WriteBlock(*block)) return false;
  return true;
}

bool DosFile::HoldWrites(size_t blockBytes, int blocks) {
  if (!CacheReads(blockBytes, blocks)) return false;
  hold_ = true;
  return true;
}

bool DosFile::CacheReads(size_t blockBytes, int blocks) {
  int64_t size = 0;
  if (Mapped() || HasRoom() || blockBytes == 0 || blocks <= 0 || !Size(size)) return false;
  blocks_.assign(static_cast<size_t>(blocks), Block{});
  resident_.clear();
  blockBytes_ = blockBytes;
  size_ = size;
  return true;
}

int& DosFile::ResidentAt(int64_t start) {
  size_t number = static_cast<size_t>(start / static_cast<int64_t>(blockBytes_));
  if (number >= resident_.size()) resident_.resize(number + 1 + number / 4, -1);
  return resident_[number];
}

DosFile::Block* DosFile::BlockAt(int64_t offset) {
  int64_t start = offset - offset % static_cast<int64_t>(blockBytes_);
  int& slot = ResidentAt(start);
  if (slot >= 0) {
    Block& block = blocks_[static_cast<size_t>(slot)];
    block.used = ++clock_;
    return &block;
  }
  Block* victim = &blocks_[0];
  for (Block& block : blocks_)
    if (block.used < victim->used) victim = &block;
  if (!WriteBlock(*victim)) return nullptr;  // held bytes leave only for the disk
  if (victim->start >= 0) ResidentAt(victim->start) = -1;
  victim->start = -1;
  victim->bytes.resize(blockBytes_);
  size_t got = 0;
  int64_t inFile = std::max<int64_t>(0, std::min<int64_t>(size_ - start, static_cast<int64_t>(blockBytes_)));
  if (inFile > 0 && !DirectReadSomeAt(start, std::span<uint8_t>(victim->bytes.data(), static_cast<size_t>(inFile)), got))
    return nullptr;
  // Only what the disk did not give is cleared: a block read whole costs no second pass.
  std::fill(victim->bytes.begin() + static_cast<std::ptrdiff_t>(got), victim->bytes.end(), uint8_t{0});
  victim->start = start;
  // Held bytes may lie beyond what the disk has: below the size they read as zeros until written.
  victim->valid = hold_ ? static_cast<size_t>(inFile) : got;
  victim->used = ++clock_;
  ResidentAt(start) = static_cast<int>(victim - blocks_.data());
  return victim;
}

bool DosFile::DirectWriteAt(int64_t offset, std::span<const uint8_t> bytes) {
  QuietCriticalErrors quiet;
  if (!FitsSeek(offset)) return FailDos(dos::kInvalidFunction, kFnSeek, readOnly_);
  size_t done = 0;
  while (done < bytes.size()) {
    size_t piece = std::min<size_t>(bytes.size() - done, kMaxTransfer);
    auto result = dos::WriteFileAt(static_cast<dos::Handle>(handle_), static_cast<uint32_t>(offset + done),
                                   bytes.subspan(done, piece));
    // Tested ahead of the general failure, so a full disk is reported as a short write and not as
    // a DOS error. Pieces written before it stay on disk.
    if (result.error == dos::kDiskFull) return Fail(kKfShortWrite);
    if (!result.ok()) return FailDos(result.error, kFnWrite, readOnly_);
    if (result.value < piece) return Fail(kKfShortWrite);
    done += piece;
  }
  return true;
}

bool DosFile::WriteZerosAt(int64_t offset, int64_t count) {
  static const std::array<uint8_t, kZeroFillBytes> zeros{};
  while (count > 0) {
    size_t piece = static_cast<size_t>(std::min<int64_t>(count, kZeroFillBytes));
    // Uses WriteAt and not the direct write, so that the blocks in memory receive the zeros as
    // well.
    if (!WriteAt(offset, std::span<const uint8_t>(zeros.data(), piece))) return false;
    offset += static_cast<int64_t>(piece);
    count -= static_cast<int64_t>(piece);
  }
  return true;
}

bool DosFile::ZeroExtend(int64_t from, int64_t to, int64_t ahead) {
  if (ahead <= 0 || Mapped() || Buffered() || readOnly_) return WriteZerosAt(from, to - from);
  if (HasRoom() && to <= roomEnd_) {
    roomSize_ = std::max(roomSize_, to);
    return true;
  }
  int64_t start = HasRoom() ? roomEnd_ : from;
  int64_t end = to + ahead;
  if (!FitsSeek(end)) return WriteZerosAt(from, to - from);
  static const std::array<uint8_t, kMaxTransfer> zeros{};
  auto write = [&](int64_t upTo) {
    for (int64_t at = start; at < upTo; at += kMaxTransfer) {
      size_t piece = static_cast<size_t>(std::min<int64_t>(upTo - at, kMaxTransfer));
      if (!DirectWriteAt(at, std::span<const uint8_t>(zeros.data(), piece))) return false;
    }
    return true;
  };
  if (!HasRoom()) {
    roomSize_ = from;
    roomEnd_ = from;
  }
  EngineResult before = Result();
  if (!write(end)) {
    // The disk may still hold the zeros asked for; what the failed writes put down past what the
    // file counts goes at the cut.
    Result() = before;
    roomUnknown_ = true;
    if (!write(to)) return false;
    end = to;
  }
  roomEnd_ = end;
  roomSize_ = std::max(roomSize_, to);
  return true;
}

bool DosFile::CutRoom() {
  if (roomEnd_ > roomSize_ || roomUnknown_) {
    QuietCriticalErrors quiet;
    if (!Seek(roomSize_)) return false;
    dos::DosError error = dos::TruncateFile(static_cast<dos::Handle>(handle_));
    if (error != dos::kOk) return FailDos(error, kFnWrite, readOnly_);
  }
  roomEnd_ = -1;
  roomUnknown_ = false;
  return true;
}

bool DosFile::Size(int64_t& size) {
  if (HasRoom()) {
    size = roomSize_;
    return true;
  }
  if (Buffered() || Mapped()) {
    size = size_;
    return true;
  }
  QuietCriticalErrors quiet;
  auto result = dos::FileSize(static_cast<dos::Handle>(handle_));
  if (!result.ok()) return FailDos(result.error, kFnSeek, readOnly_);
  size = result.value;
  return true;
}

bool DosFile::Truncate(int64_t size) {
  if (Mapped()) {
    map_.reset();  // a mapping never reaches past the file: mapped again at the new length
    QuietCriticalErrors quiet;
    bool fine = Seek(size);
    dos::DosError error = fine ? dos::TruncateFile(static_cast<dos::Handle>(handle_)) : dos::kOk;
    if (error != dos::kOk) fine = FailDos(error, kFnWrite, readOnly_);
    std::vector<uint8_t> fill = std::move(fill_);
    if (fine) MapShared(fill);  // where that fails, plain reads and writes
    return fine;
  }
  if (hold_ && !WriteBack()) return false;
  roomEnd_ = -1;  // the cut below takes the room with it
  roomUnknown_ = false;
  QuietCriticalErrors quiet;
  for (Block& block : blocks_) block = Block{};
  resident_.clear();
  size_ = size;
  bool fine = Seek(size);
  dos::DosError error = fine ? dos::TruncateFile(static_cast<dos::Handle>(handle_)) : dos::kOk;
  if (error != dos::kOk) fine = FailDos(error, kFnWrite, readOnly_);
  if (!fine) blocks_.clear();  // the size is not known: read from the disk from now on
  return fine;
}

bool DosFile::Commit() {
  if ((hold_ || Mapped() || HasRoom()) && !WriteBack()) return false;
  QuietCriticalErrors quiet;
  dos::DosError error = dos::CommitFile(static_cast<dos::Handle>(handle_));
  if (error != dos::kOk) return FailDos(error, kFnCommit, readOnly_);
  return true;
}

bool DosFile::MapShared(std::span<const uint8_t> fill) {
  int64_t size = 0;
  if (Buffered() || Mapped() || HasRoom() || readOnly_ || fill.empty() || !Size(size) || size <= 0 || !FitsSeek(size)) return false;
  std::unique_ptr<dos::FileMapping> mapping = dos::MapFile(static_cast<dos::Handle>(handle_), static_cast<uint32_t>(size));
  if (!mapping) return false;
  map_ = std::move(mapping);
  fill_.assign(fill.begin(), fill.end());
  size_ = size;
  grown_ = size;
  return true;
}

bool DosFile::MappedReadSomeAt(int64_t offset, std::span<uint8_t> bytes, size_t& got) {
  got = 0;
  if (!FitsSeek(offset)) return FailDos(dos::kInvalidFunction, kFnSeek, readOnly_);
  if (offset >= size_) return true;
  size_t length = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(bytes.size()), size_ - offset));
  if (static_cast<int64_t>(map_->length()) > kMappedResidentBudget) {
    return DirectReadSomeAt(offset, bytes.first(length), got);  // the file's bytes, as the mapping's
  }
  if (!map_->Load(static_cast<size_t>(offset), bytes.first(length))) return FailDos(dos::kReadFault, kFnRead, readOnly_);
  got = length;
  return true;
}

bool DosFile::MappedWriteAt(int64_t offset, std::span<const uint8_t> bytes) {
  int64_t end = offset + static_cast<int64_t>(bytes.size());
  if (!FitsSeek(offset) || !FitsSeek(end)) return FailDos(dos::kInvalidFunction, kFnSeek, readOnly_);
  if (bytes.empty()) return true;
  if (!GrowMapping(end)) return false;
  map_->Stored();
  static const std::array<uint8_t, kZeroFillBytes> zeros{};
  for (int64_t at = size_; at < offset; at += kZeroFillBytes) {  // a gap reads as zeros
    size_t piece = static_cast<size_t>(std::min<int64_t>(offset - at, kZeroFillBytes));
    if (!map_->Store(static_cast<size_t>(at), std::span<const uint8_t>(zeros.data(), piece)))
      return FailDos(dos::kWriteFault, kFnWrite, readOnly_);
  }
  // A slot's first four bytes tell whether it holds a record: they are stored after the rest, so
  // that a kill in the middle of the copy leaves the slot marked as it was.
  size_t head = std::min<size_t>(bytes.size(), kSlotLinkBytes);
  const size_t at = static_cast<size_t>(offset);
  if (!map_->Store(at + head, bytes.subspan(head)) || !map_->Store(at, bytes.first(head)))
    return FailDos(dos::kWriteFault, kFnWrite, readOnly_);
  size_ = std::max(size_, end);
  Touch(offset, bytes.size());
  return true;
}

void DosFile::Touch(int64_t offset, size_t length) {
  if (static_cast<int64_t>(map_->length()) <= kMappedResidentBudget) return;  // all of it fits
  int64_t first = offset / kPageBytes;
  int64_t last = (offset + static_cast<int64_t>(length) - 1) / kPageBytes;
  if (first == lastPage_ && last == lastPage_) return;
  touched_ += (last - first + 1) * kPageBytes;
  lastPage_ = last;
  if (touched_ <= kMappedResidentBudget) return;
  map_->Release();
  touched_ = 0;
  lastPage_ = -1;
}

bool DosFile::GrowMapping(int64_t end) {
  if (end <= grown_) return true;
  const int64_t limit = std::numeric_limits<int32_t>::max();
  int64_t target = std::max(end, grown_ + std::max(kMappedGrowth, grown_ / 8));
  // Whole periods of the fill (whole slots of a data file), so that a file left grown by a kill
  // never ends inside a slot.
  const auto period = static_cast<int64_t>(fill_.size());
  target = (target + period - 1) / period * period;
  if (target > limit) target = std::max(end, limit / period * period);
  EngineResult before = Result();
  if (!WriteFill(grown_, target)) {
    // The disk may still hold what this write needs: then only that much is taken. What the
    // failed write put down past it goes at the cut.
    tailUnknown_ = true;
    Result() = before;
    if (!WriteFill(grown_, end)) return false;
    target = end;
  }
  if (!map_->Resize(static_cast<size_t>(target))) return Fail(kKfShortWrite);
  grown_ = target;
  return true;
}

bool DosFile::WriteFill(int64_t from, int64_t to) {
  const size_t period = fill_.size();
  size_t piece = std::max<size_t>(period, kFillPiece / period * period);
  std::vector<uint8_t> bytes(piece);
  for (size_t i = 0; i < piece; ++i) bytes[i] = fill_[(static_cast<size_t>(from) + i) % period];
  for (int64_t at = from; at < to; at += static_cast<int64_t>(piece)) {
    size_t length = static_cast<size_t>(std::min<int64_t>(to - at, static_cast<int64_t>(piece)));
    if (!DirectWriteAt(at, std::span<const uint8_t>(bytes.data(), length))) return false;
  }
  return true;
}

bool DosFile::CutTail() {
  if (grown_ <= size_ && !tailUnknown_) return true;
  if (grown_ > size_) map_->Resize(static_cast<size_t>(size_));  // shrinking moves nothing
  grown_ = std::min(grown_, size_);
  QuietCriticalErrors quiet;
  if (!Seek(size_)) return false;
  dos::DosError error = dos::TruncateFile(static_cast<dos::Handle>(handle_));
  if (error != dos::kOk) return FailDos(error, kFnWrite, readOnly_);
  tailUnknown_ = false;
  return true;
}

void DeleteQuietly(const std::string& name) {
  QuietCriticalErrors quiet;
  dos::DeleteFile(name);
}

bool FileExists(const std::string& name) {
  QuietCriticalErrors quiet;
  // Any failure to get the attributes counts as absent, not only a missing file.
  return dos::GetFileAttributes(name).ok();
}

}  // namespace kirva::keyed
