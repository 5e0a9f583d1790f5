// One DOS file of a keyed record file (data, index or journal), as the engine uses it: a handle
// and its name, positioned reads and writes that come in pieces of at most 65520 bytes, and the
// engine's error rules. A read that returns fewer bytes than asked fails with 10070, a write that
// writes fewer with 10075; a DOS failure records its error number once and maps it to an engine
// code (10397 instead of 10140 on a file opened read-only). On request it serves reads from a few
// blocks in memory (see CacheReads), and may hold writes there too until they are written back.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/file_mapping.h"

namespace kirva::keyed {

class DosFile {
 public:
  DosFile() = default;
  ~DosFile();  // closes a handle it opened and still holds, without reporting
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  bool Create(const std::string& name);  // creates or truncates, read-write
  bool Open(const std::string& name, bool readOnly);
  // Uses a handle opened elsewhere; it is not closed by this object.
  void Borrow(int handle);
  bool Close();  // 10160 when the close fails; the handle is gone either way
  bool IsOpen() const { return handle_ >= 0; }
  const std::string& name() const { return name_; }
  bool readOnly() const { return readOnly_; }

  bool ReadAt(int64_t offset, std::span<uint8_t> bytes);
  // Reads up to bytes.size() bytes; `got` tells how many came. Only DOS failures fail.
  bool ReadSomeAt(int64_t offset, std::span<uint8_t> bytes, size_t& got);
  // One DOS read of up to bytes.size() bytes (at most 65520) that records no failure: for reading
  // ahead, where a read that fails is simply done again as asked.
  bool ReadAheadAt(int64_t offset, std::span<uint8_t> bytes, size_t& got);
  bool WriteAt(int64_t offset, std::span<const uint8_t> bytes);
  bool WriteZerosAt(int64_t offset, int64_t count);
  // Lengthens the file from its end `from` to `to` with zeros. With `ahead` > 0, on a file read
  // and written by plain calls, the zeros reach that much further, written in few calls, while
  // the file still counts as `to` long (Size, reads): a later lengthening inside that room writes
  // nothing. The room is cut off again by WriteBack, Commit, Truncate and Close, so that the file
  // is then as long as its writes made it. A failed write of the room falls back to the zeros
  // asked for.
  bool ZeroExtend(int64_t from, int64_t to, int64_t ahead);
  // Whether writes stay in memory (HoldWrites).
  bool Holding() const { return hold_; }
  bool Size(int64_t& size);
  bool Truncate(int64_t size);
  bool Commit();

  // From now on reads are served from `blocks` blocks of `blockBytes` kept in memory (the least
  // recently used one is read again for other bytes). Writes still go to disk at once, in the
  // same calls as without the blocks, and update the copies; after a failed write the blocks
  // are dropped. Only for a file that no other handle writes while this one is open.
  bool CacheReads(size_t blockBytes, int blocks);
  // The same, and writes stay in the blocks as well: a block reaches the disk when it makes room
  // for another, at WriteBack and at Close. For a run that can be done again from its sources
  // should it be cut short (a kill loses what was held).
  bool HoldWrites(size_t blockBytes, int blocks);
  // From now on reads and writes go through a mapping shared with the file (file_mapping.h): no
  // system call per write, and what a write stored is the file's when the call returns, a kill
  // right after it included. The file grows ahead of the writes in steps, each written for real
  // first (a full disk fails the write that needs it with 10075, as without the mapping) and
  // filled with `fill` repeated from offset 0 on (the data file: slots marked deleted, so that
  // none of them is ever taken for a record); what lies past the written end is cut off again
  // by WriteBack, Commit, Truncate and Close. The first four bytes of a write are stored last.
  // False, nothing changed, where the drive offers no mapping.
  bool MapShared(std::span<const uint8_t> fill);
  bool Mapped() const { return map_ != nullptr; }
  // Writes the held blocks in the order of their offsets; a mapped file is cut to its size.
  bool WriteBack();
  // Writes to the disk at once, whatever is held (the copy in memory keeps up).
  bool WriteNowAt(int64_t offset, std::span<const uint8_t> bytes);

 private:
  struct Block {
    int64_t start = -1;
    std::vector<uint8_t> bytes;
    size_t valid = 0;  // bytes of the block that lie inside the file
    uint64_t used = 0;
    bool dirty = false;  // held bytes not yet on the disk: those in [dirtyFrom, dirtyTo)
    size_t dirtyFrom = 0, dirtyTo = 0;
  };
  bool Seek(int64_t offset);
  bool DirectReadSomeAt(int64_t offset, std::span<uint8_t> bytes, size_t& got);
  bool DirectWriteAt(int64_t offset, std::span<const uint8_t> bytes);
  Block* BlockAt(int64_t offset);  // loads it when needed; null on a failure
  int& ResidentAt(int64_t start);   // the block holding the bytes from `start` on, or -1
  bool WriteBlock(Block& block);
  bool HoldAt(int64_t offset, std::span<const uint8_t> bytes);
  void CopyIntoBlocks(int64_t offset, std::span<const uint8_t> bytes);
  bool Buffered() const { return !blocks_.empty(); }
  bool MappedReadSomeAt(int64_t offset, std::span<uint8_t> bytes, size_t& got);
  bool MappedWriteAt(int64_t offset, std::span<const uint8_t> bytes);
  bool GrowMapping(int64_t end);
  bool WriteFill(int64_t from, int64_t to);
  bool CutTail();
  bool CutRoom();
  bool HasRoom() const { return roomEnd_ >= 0; }
  // Counts the pages a store may have brought into the process's memory and gives them back to
  // the host past a budget, so that a large file mapped costs no more memory than a small one.
  void Touch(int64_t offset, size_t length);
  int64_t touched_ = 0;
  int64_t lastPage_ = -1;
  std::unique_ptr<dos::FileMapping> map_;
  std::vector<uint8_t> fill_;
  int64_t grown_ = 0;  // the file's length mapped while mapped; size_ is what the writes made it
  bool tailUnknown_ = false;  // a growth that failed may have left bytes past grown_
  // ZeroExtend's room on a plain file: the zeros reach roomEnd_ (-1: no room), the file counts as
  // roomSize_ long; roomUnknown_ when a failed write may have left bytes past roomSize_.
  int64_t roomEnd_ = -1;
  int64_t roomSize_ = 0;
  bool roomUnknown_ = false;
  std::vector<Block> blocks_;
  std::vector<int> resident_;  // by block number: the index in blocks_, -1 when not in memory
  size_t blockBytes_ = 0;
  int64_t size_ = 0;  // the file's size, as the writes made it
  uint64_t clock_ = 0;
  bool hold_ = false;
  int handle_ = -1;
  bool owned_ = true;
  std::string name_;
  bool readOnly_ = false;
};

// Deletes a file, ignoring failures; whether a file exists.
void DeleteQuietly(const std::string& name);
bool FileExists(const std::string& name);

}  // namespace kirva::keyed
