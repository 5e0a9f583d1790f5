// The FAT12 file system of the disk in one floppy drive, with DOS's file operations.
//
// Paths are relative to the root of the disk ("\DIR\FILE.EXT", "/" also separates; a leading
// "A:" is ignored); names are 8.3 and upper-cased. Every operation first checks the medium:
// a changed disk is mounted afresh and the handles opened on the old one then fail with
// kInvalidDiskChange. Each mutating call leaves the disk consistent (both FAT copies and the
// directory entry written) before it returns. A write that does not fit writes what fits and
// reports the count. The device must outlive the volume.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk/boot_parameters.h"
#include "platform/disk/dir_entry.h"
#include "platform/disk/fat_name.h"
#include "platform/disk/fat_status.h"
#include "platform/disk/fat_table.h"
#include "platform/disk/floppy_block_device.h"

namespace kirva::disk {

enum class FileAccess : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

struct FileInfo {
  std::string name;  // "NAME.EXT" as DOS lists it
  ShortName shortName{};
  uint8_t attributes = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
};

// Where a directory search stands; filled by FindFirst, advanced by FindNext.
struct FatSearch {
  uint16_t directoryCluster = 0;  // 0 = root
  uint32_t nextIndex = 0;
  ShortName pattern{};
  uint8_t attributes = 0;
  uint64_t mount = 0;
};

struct FreeSpace {
  uint16_t sectorsPerCluster = 0;
  uint16_t bytesPerSector = 0;
  uint32_t freeClusters = 0;
  uint32_t totalClusters = 0;
};

class FatVolume {
 public:
  using Clock = std::function<DosDateTime()>;

  explicit FatVolume(FloppyBlockDevice& device);
  FatVolume(const FatVolume&) = delete;
  FatVolume& operator=(const FatVolume&) = delete;

  // Stamps for new and changed files; by default the local time of the host.
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Mounts the disk now in the drive if it changed; kGeneralFailure for an unformatted disk.
  FatStatus Check();
  FatStatus GetParameters(BootParameters& out);
  FatStatus GetFreeSpace(FreeSpace& out);
  // The volume label (11 characters, trailing spaces removed); empty when the disk has none.
  FatStatus GetLabel(std::string& out);

  // Attributes: entries with hidden, system or directory bits are found only when the mask
  // has those bits; the label only when the mask has 08h (and only the label for mask 08h).
  FatStatus FindFirst(std::string_view pathPattern, uint8_t attributes, FatSearch& search, FileInfo& out);
  FatStatus FindNext(FatSearch& search, FileInfo& out);
  FatStatus GetInfo(std::string_view path, FileInfo& out);

  FatStatus MakeDirectory(std::string_view path);
  FatStatus RemoveDirectory(std::string_view path);
  // Creates or truncates; the file is open for reading and writing.
  FatStatus Create(std::string_view path, uint8_t attributes, int& handle);
  // As Create, but kFileExists when the name is taken.
  FatStatus CreateNew(std::string_view path, uint8_t attributes, int& handle);
  FatStatus Open(std::string_view path, FileAccess access, int& handle);
  FatStatus Close(int handle);
  FatStatus Read(int handle, uint8_t* data, uint32_t bytes, uint32_t& done);
  // Writes at the position; a zero-byte write sets the file's size to the position.
  FatStatus Write(int handle, const uint8_t* data, uint32_t bytes, uint32_t& done);
  FatStatus SetPosition(int handle, uint32_t position);
  FatStatus GetPosition(int handle, uint32_t& position);
  FatStatus GetSize(int handle, uint32_t& size);
  FatStatus GetFileTime(int handle, DosDateTime& out);
  FatStatus SetFileTime(int handle, DosDateTime stamp);

  FatStatus Delete(std::string_view path);
  FatStatus Rename(std::string_view from, std::string_view to);
  FatStatus GetAttributes(std::string_view path, uint8_t& out);
  FatStatus SetAttributes(std::string_view path, uint8_t attributes);

 private:
  struct Slot {
    uint32_t sector = 0;
    uint16_t index = 0;  // entry within the sector
    uint32_t Key() const { return sector * 16 + index; }
  };
  struct Node {
    Slot slot;
    uint16_t firstCluster = 0;
    uint32_t size = 0;
    int opens = 0;
  };
  struct Handle {
    bool used = false;
    uint32_t node = 0;
    FileAccess access = FileAccess::kRead;
    uint32_t position = 0;
    bool modified = false;
    bool stamped = false;
    uint64_t mount = 0;
    uint64_t chains = 0;          // chain generation the cached cluster belongs to
    uint32_t cachedIndex = 0;
    uint16_t cachedCluster = 0;   // 0 = nothing cached
  };
  struct Found {
    Slot slot;
    uint16_t directory = 0;
    uint32_t index = 0;  // entry number within the directory
    DirEntry entry;
  };
  struct ParsedPath {
    uint16_t directory = 0;  // cluster of the containing directory, 0 = root
    std::optional<ShortName> name;
    std::string last;
  };

  FatStatus Begin();
  // Begin for an operation that changes the disk: fails before anything changes on a
  // write-protected disk.
  FatStatus BeginChange();
  FatStatus Mount();
  FatStatus ReadSectors(uint32_t sector, uint32_t count, uint8_t* data);
  FatStatus WriteSectors(uint32_t sector, uint32_t count, const uint8_t* data);
  FatStatus ReadEntry(const Slot& slot, DirEntry& out);
  FatStatus WriteEntry(const Slot& slot, const DirEntry& entry);
  // The slot of entry `index` of a directory; false past the directory's end.
  bool SlotOf(uint16_t directory, uint32_t index, Slot& out) const;
  FatStatus Lookup(uint16_t directory, const ShortName& name, std::optional<Found>& out);
  FatStatus ParsePath(std::string_view path, ParsedPath& out);
  FatStatus FindPath(std::string_view path, ParsedPath& parsed, std::optional<Found>& out);
  // FindPath for an entry that must be there (kFileNotFound otherwise).
  FatStatus FindExisting(std::string_view path, std::optional<Found>& out);
  FatStatus FreeSlot(uint16_t directory, Slot& out);
  // Marks deleted the long-name parts other systems keep in front of an entry.
  FatStatus DropLongName(const Found& found);
  FatStatus MarkDeleted(const Found& found);
  FatStatus ZeroCluster(uint16_t cluster);
  FatStatus Finish(FatStatus status);
  FatStatus UseHandle(int handle, Handle*& h, Node*& n);
  // Runs use(handle, node) for a handle that is good on the disk now in the drive.
  template <typename Use>
  FatStatus OnHandle(int handle, Use use);
  FatStatus OpenNode(const Found& found, FileAccess access, bool modified, int& handle);
  FatStatus SaveNode(const Node& node, bool touch, std::optional<DosDateTime> stamp);
  // The cluster holding byte `index` × cluster size of the file, adding clusters when
  // `extend`; 0 when the chain ends there (or the disk is full).
  uint16_t ClusterAt(Node& node, Handle* h, uint32_t index, bool extend);
  FatStatus WriteBytes(Node& node, Handle* h, uint32_t position, const uint8_t* data, uint32_t bytes,
                       uint32_t& done);
  FatStatus Resize(Node& node, Handle* h, uint32_t size);
  // Frees the clusters of the chain past the file's size.
  void TrimChain(Node& node);
  FatStatus CreateEntry(const ParsedPath& parsed, uint8_t attributes, bool failIfExists, int& handle);
  bool IsOpen(const Slot& slot) const;
  DosDateTime Now() const;

  FloppyBlockDevice& device_;
  Clock clock_;
  bool mounted_ = false;
  uint64_t mount_ = 0;
  uint64_t chains_ = 0;
  BootParameters params_;
  FatTable fat_;
  std::map<uint32_t, Node> nodes_;
  std::vector<Handle> handles_;
  std::optional<uint32_t> cachedSector_;
  std::vector<uint8_t> cache_;
};

}  // namespace kirva::disk
