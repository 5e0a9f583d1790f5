/*
 * Serves path and handle requests on a FAT12 volume, working on a block device and an allocation
 * table held in memory. Requests first go through Begin, directly or by way of BeginChange or
 * UseHandle, which checks the media and mounts again after a disk change. Paths are then resolved
 * to a directory slot, and open files with the same slot share one Node holding size and first
 * cluster, while position and access mode belong to the Handle. Changes to the table are made in
 * memory and reach the disk when the operation flushes it, mostly through Finish. Two counters
 * expose outdated state: mount_ ties handles and searches to one mounted disk, and chains_ ties
 * remembered chain positions to the present shape of the chains.
 */
#include "platform/disk/fat_volume.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

namespace kirva::disk {
namespace {

// Read-only, hidden, system and label set together, a combination that marks an entry as a piece
// of a long file name.
constexpr uint8_t kLongNameAttributes = 0x0F;
// An entry with one of these bits is left out of a search unless the search mask has the same bit.
constexpr uint8_t kSearchableBits = FileAttribute::kHidden | FileAttribute::kSystem | FileAttribute::kDirectory;

// Compares the whole attribute byte, because a real label also has the label bit. Code that looks
// for labels has to rule out long-name pieces as well.
bool IsLongNamePart(const DirEntry& e) { return e.attributes == kLongNameAttributes; }

// Decides whether a search with this mask reports the entry. Extra bits in the mask widen the
// result, and plain files pass as well, except that a mask of exactly kLabel gives labels alone.
// Example: a hidden system file (06h) under a hidden mask (02h) leaves 04h after the masking and
// is skipped; mask 06h leaves 0 and selects it.
bool Selected(const DirEntry& e, uint8_t mask) {
  if (IsLongNamePart(e)) return false;
  if (e.IsLabel()) return (mask & FileAttribute::kLabel) != 0;
  if (mask == FileAttribute::kLabel) return false;
  return (e.attributes & kSearchableBits & ~mask) == 0;
}

FileInfo InfoOf(const DirEntry& e) {
  FileInfo info;
  info.name = ShortNameText(e.name);
  info.shortName = e.name;
  info.attributes = e.attributes;
  info.time = e.time;
  info.date = e.date;
  info.size = e.size;
  return info;
}

DosDateTime HostNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  const CalendarDate date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  // tm_sec can be 60 in a leap second, so it is held to 59.
  const TimeOfDay time{tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59)};
  // A host date that cannot be packed becomes 0021h, which is 1 January 1980 (year 0, month 1, day
  // 1), and such a time becomes midnight.
  return DosDateTime{PackDosDate(date).value_or(0x0021), PackDosTime(time).value_or(0)};
}

}  // namespace

// The cache holds exactly one sector, the amount ReadSectors and WriteSectors copy in and out of
// it.
FatVolume::FatVolume(FloppyBlockDevice& device) : device_(device), cache_(kSectorBytes) {}

DosDateTime FatVolume::Now() const { return clock_ ? clock_() : HostNow(); }

FatStatus FatVolume::Check() { return Begin(); }

// Brings the volume in line with the disk now in the drive. It may remount, which empties nodes_
// and replaces params_, so nothing taken from those before this call may be used after it.
FatStatus FatVolume::Begin() {
  bool changed = false;
  FatStatus st = device_.MediaCheck(changed);
  if (st != FatStatus::kOk) {
    // Losing the disk makes open handles and running searches stale at once. Further failures find
    // mounted_ already false and do not count again.
    if (mounted_) ++mount_;
    mounted_ = false;
    return st;
  }
  if (changed || !mounted_) return Mount();
  return FatStatus::kOk;
}

// Checks write protection before the caller alters the table in memory, so a refused operation has
// nothing to undo.
FatStatus FatVolume::BeginChange() {
  if (FatStatus st = Begin(); st != FatStatus::kOk) return st;
  return device_.CheckWritable();
}

// Forgets everything known about the previous disk, then reads the boot sector and the FAT. The
// entries in handles_ stay, and their old mount number is what lets UseHandle report a disk
// change. mounted_ becomes true only at the very end, so a mount that fails part way is tried
// again by the next Begin.
FatStatus FatVolume::Mount() {
  mounted_ = false;
  ++mount_;
  ++chains_;
  nodes_.clear();
  cachedSector_.reset();
  std::vector<uint8_t> boot(kSectorBytes);
  FatStatus st = device_.Read(0, 1, boot.data());
  // These two errors reach the caller unchanged; other read errors are reported as an unformatted
  // disk below.
  if (st == FatStatus::kNotReady || st == FatStatus::kCrcError) return st;
  // A disk whose first sector cannot be read or holds no FAT12 parameters is not formatted.
  if (st != FatStatus::kOk) return FatStatus::kGeneralFailure;
  std::optional<BootParameters> p = ParseBootSector(boot);
  if (!p) return FatStatus::kGeneralFailure;
  params_ = *p;
  // The device is given this disk's geometry before the FAT is read through it.
  device_.SetLayout(params_.sectorsPerTrack, params_.heads);
  st = fat_.Load(device_, params_);
  if (st != FatStatus::kOk) return st;
  mounted_ = true;
  return FatStatus::kOk;
}

// Ends a changing operation and returns the first error met. The flush runs even if status is
// already an error, so table changes that must not reach the disk have to be undone before the
// call, as MakeDirectory does with its new cluster.
FatStatus FatVolume::Finish(FatStatus status) {
  FatStatus flushed = fat_.Flush(device_);
  if (status == FatStatus::kOk) status = flushed;
  // After a failed transfer the table in memory may hold changes the disk lacks.
  if (status != FatStatus::kOk && mounted_) fat_.Load(device_, params_);
  return status;
}

// Single-sector reads go through a one-sector cache, which spares the disk when directory entries
// of one sector are read one after another. Longer reads go straight to the device and leave the
// cache as it is.
FatStatus FatVolume::ReadSectors(uint32_t sector, uint32_t count, uint8_t* data) {
  if (count == 1 && cachedSector_ == sector) {
    std::memcpy(data, cache_.data(), kSectorBytes);
    return FatStatus::kOk;
  }
  FatStatus st = device_.Read(sector, count, data);
  if (st == FatStatus::kOk && count == 1) {
    std::memcpy(cache_.data(), data, kSectorBytes);
    cachedSector_ = sector;
  }
  return st;
}

FatStatus FatVolume::WriteSectors(uint32_t sector, uint32_t count, const uint8_t* data) {
  // Dropped before the write, because after a failed transfer the content of the sector is
  // unknown. Example: with sector 20 cached, writing 4 sectors from 18 covers 18 to 21 and drops
  // it.
  if (cachedSector_ && *cachedSector_ >= sector && *cachedSector_ < sector + count) cachedSector_.reset();
  FatStatus st = device_.Write(sector, count, data);
  if (st == FatStatus::kOk && count == 1) {
    std::memcpy(cache_.data(), data, kSectorBytes);
    cachedSector_ = sector;
  }
  return st;
}

// Leaves `out` untouched when the sector cannot be read.
FatStatus FatVolume::ReadEntry(const Slot& slot, DirEntry& out) {
  std::array<uint8_t, kSectorBytes> buf{};
  FatStatus st = ReadSectors(slot.sector, 1, buf.data());
  if (st == FatStatus::kOk) out = DirEntry::Parse(ConstBytes(buf).subspan(size_t{slot.index} * kDirEntryBytes));
  return st;
}

// Reads the sector, replaces one entry and writes the sector back, so the neighbouring entries
// survive.
FatStatus FatVolume::WriteEntry(const Slot& slot, const DirEntry& entry) {
  std::array<uint8_t, kSectorBytes> buf{};
  FatStatus st = ReadSectors(slot.sector, 1, buf.data());
  if (st != FatStatus::kOk) return st;
  entry.Store(Bytes(buf).subspan(size_t{slot.index} * kDirEntryBytes));
  return WriteSectors(slot.sector, 1, buf.data());
}

// Turns an entry number within a directory into a sector and a place in that sector; false means
// the directory has no such entry, which is how the scanning loops end. Directory 0 is the root, a
// fixed area outside the clusters. Example with 512-byte sectors, 32-byte entries and 1024-byte
// clusters: entry 70 is two links down the chain (70 / 32), at place 6 of that cluster's first
// sector. The walk starts from the first cluster on every call.
bool FatVolume::SlotOf(uint16_t directory, uint32_t index, Slot& out) const {
  constexpr uint32_t kPerSector = kSectorBytes / kDirEntryBytes;
  if (directory == 0) {
    if (index >= params_.rootEntries) return false;
    out.sector = params_.RootDirSector() + index / kPerSector;
    out.index = static_cast<uint16_t>(index % kPerSector);
    return true;
  }
  const uint32_t perCluster = params_.ClusterBytes() / kDirEntryBytes;
  // No directory is longer than the disk has clusters: a chain that loops back on itself ends
  // there instead of being read round and round.
  if (index / perCluster >= params_.ClusterCount()) return false;
  uint16_t cluster = fat_.IsDataCluster(directory) ? directory : 0;
  // Meeting a remembered cluster again means a loop: the directory ends where it closes.
  uint16_t remembered = cluster;
  // The remembered cluster moves up after steps 1, 3, 7, 15 and so on, so at some point it lies
  // inside the loop with enough steps left to come round to it. Example: for 5, 6, 7, 6 the walk
  // remembers 6 after step 1, meets it again at step 3 and stops.
  uint32_t span = 1, walked = 0;
  for (uint32_t step = index / perCluster; step > 0 && cluster != 0; --step) {
    cluster = fat_.Next(cluster);
    if (cluster == remembered) return false;
    if (++walked == span) {
      remembered = cluster;
      span *= 2;
      walked = 0;
    }
  }
  if (cluster == 0) return false;
  const uint32_t within = index % perCluster;
  out.sector = params_.ClusterSector(cluster) + within / kPerSector;
  out.index = static_cast<uint16_t>(within % kPerSector);
  return true;
}

// Finds a file or directory by its exact short name. A missing name is not an error: the result is
// kOk with `out` empty, and other codes mean that a sector could not be read. The entry number is
// kept in the result because DropLongName walks backwards from it.
FatStatus FatVolume::Lookup(uint16_t directory, const ShortName& name, std::optional<Found>& out) {
  out.reset();
  Slot slot;
  for (uint32_t i = 0; SlotOf(directory, i, slot); ++i) {
    DirEntry e;
    if (FatStatus st = ReadEntry(slot, e); st != FatStatus::kOk) return st;
    const auto first = static_cast<uint8_t>(e.name[0]);
    // The end mark says that no later entry has been used, so the scan can stop.
    if (first == kEntryEnd) break;
    // A volume label may have the same eleven characters as a file and must not be taken for it.
    if (first == kEntryDeleted || IsLongNamePart(e) || e.IsLabel()) continue;
    if (e.name == name) {
      out = Found{slot, directory, i, e};
      break;
    }
  }
  return FatStatus::kOk;
}

FatStatus FatVolume::ParsePath(std::string_view path, ParsedPath& out) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the text so that the last part is stored without a separator after it.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  out = ParsedPath{};
  if (!parts.empty()) {
    out.last = std::string(parts.back());
    parts.pop_back();
  }
  uint16_t dir = 0;
  for (std::string_view part : parts) {
    if (part == ".") continue;
    std::optional<ShortName> name = ToShortName(part);
    // The root has no parent entry, so ".." there is a bad path. Elsewhere ".." is looked up like
    // any other directory.
    if (!name || (part == ".." && dir == 0)) return FatStatus::kPathNotFound;
    std::optional<Found> found;
    if (FatStatus st = Lookup(dir, *name, found); st != FatStatus::kOk) return st;
    if (!found || !found->entry.IsDirectory()) return FatStatus::kPathNotFound;
    dir = found->entry.firstCluster;
    // Cluster 0 is accepted because the ".." entry of a directory directly below the root stores 0
    // for its parent.
    if (dir != 0 && !fat_.IsDataCluster(dir)) return FatStatus::kPathNotFound;
  }
  out.directory = dir;
  if (!out.last.empty()) out.name = ToShortName(out.last);
  return FatStatus::kOk;
}

// kOk with `out` empty means that the parent directory exists and the name does not;
// RemoveDirectory and Rename choose their own error for that case.
FatStatus FatVolume::FindPath(std::string_view path, ParsedPath& parsed, std::optional<Found>& out) {
  out.reset();
  if (FatStatus st = ParsePath(path, parsed); st != FatStatus::kOk) return st;
  if (!parsed.name) return FatStatus::kFileNotFound;
  return Lookup(parsed.directory, *parsed.name, out);
}

FatStatus FatVolume::FindExisting(std::string_view path, std::optional<Found>& out) {
  ParsedPath parsed;
  if (FatStatus st = FindPath(path, parsed, out); st != FatStatus::kOk) return st;
  return out ? FatStatus::kOk : FatStatus::kFileNotFound;
}

// A new directory cluster has to be cleared, or old data in it would be read as entries.
FatStatus FatVolume::ZeroCluster(uint16_t cluster) {
  const std::vector<uint8_t> zeros(params_.ClusterBytes(), 0);
  return WriteSectors(params_.ClusterSector(cluster), params_.sectorsPerCluster, zeros.data());
}

// Finds a deleted or unused entry, and lengthens a subdirectory by one cluster if it has none. The
// table change stays in memory, so callers must end with Finish.
FatStatus FatVolume::FreeSlot(uint16_t directory, Slot& out) {
  Slot slot;
  uint32_t i = 0;
  for (; SlotOf(directory, i, slot); ++i) {
    DirEntry e;
    if (FatStatus st = ReadEntry(slot, e); st != FatStatus::kOk) return st;
    const auto first = static_cast<uint8_t>(e.name[0]);
    if (first == kEntryEnd || first == kEntryDeleted) {
      out = slot;
      return FatStatus::kOk;
    }
  }
  if (directory == 0) return FatStatus::kAccessDenied;  // the root directory is full
  uint16_t last = directory;
  uint32_t steps = 0;
  // Finds the last cluster of the chain, where the new one will be linked.
  for (uint16_t next = fat_.Next(last); next != 0; next = fat_.Next(last)) {
    if (++steps >= params_.ClusterCount()) return FatStatus::kGeneralFailure;  // a looped chain
    last = next;
  }
  const uint16_t added = fat_.FindFree();
  if (added == 0) return FatStatus::kAccessDenied;
  // The cluster is cleared before it enters the table, so a failed write leaves the chain as it
  // was.
  if (FatStatus st = ZeroCluster(added); st != FatStatus::kOk) return st;
  fat_.Set(added, kFatEndOfChain);
  fat_.Set(last, added);
  // `i` is the first number past the old end, so it now falls on the first entry of the added
  // cluster: with 32 entries in a cluster, 32 is one link on, at place 0.
  if (!SlotOf(directory, i, out)) return FatStatus::kGeneralFailure;
  return FatStatus::kOk;
}

// The pieces of a long name stand directly before their short entry. This walks back and deletes
// them until it meets something else or the start of the directory.
FatStatus FatVolume::DropLongName(const Found& found) {
  for (uint32_t i = found.index; i > 0; --i) {
    Slot slot;
    DirEntry e;
    if (!SlotOf(found.directory, i - 1, slot)) break;
    if (FatStatus st = ReadEntry(slot, e); st != FatStatus::kOk) return st;
    if (!IsLongNamePart(e) || static_cast<uint8_t>(e.name[0]) == kEntryDeleted) break;
    e.name[0] = static_cast<char>(kEntryDeleted);
    if (FatStatus st = WriteEntry(slot, e); st != FatStatus::kOk) return st;
  }
  return FatStatus::kOk;
}

// Overwrites the first byte of the name and leaves the cluster chain to the caller. The long name
// goes first, so an error there leaves the file reachable under its short name.
FatStatus FatVolume::MarkDeleted(const Found& found) {
  if (FatStatus st = DropLongName(found); st != FatStatus::kOk) return st;
  DirEntry e = found.entry;
  e.name[0] = static_cast<char>(kEntryDeleted);
  return WriteEntry(found.slot, e);
}

// A node lives as long as a handle uses it, so its presence means the file is open.
bool FatVolume::IsOpen(const Slot& slot) const { return nodes_.count(slot.Key()) != 0; }

FatStatus FatVolume::GetParameters(BootParameters& out) {
  if (FatStatus st = Begin(); st != FatStatus::kOk) return st;
  out = params_;
  return FatStatus::kOk;
}

FatStatus FatVolume::GetFreeSpace(FreeSpace& out) {
  if (FatStatus st = Begin(); st != FatStatus::kOk) return st;
  out.sectorsPerCluster = params_.sectorsPerCluster;
  out.bytesPerSector = params_.bytesPerSector;
  out.freeClusters = fat_.FreeCount();
  out.totalClusters = params_.ClusterCount();
  return FatStatus::kOk;
}

// Takes the first real label in the root directory. A disk without one gives kOk and an empty
// string.
FatStatus FatVolume::GetLabel(std::string& out) {
  out.clear();
  if (FatStatus st = Begin(); st != FatStatus::kOk) return st;
  Slot slot;
  for (uint32_t i = 0; SlotOf(0, i, slot); ++i) {
    DirEntry e;
    if (FatStatus st = ReadEntry(slot, e); st != FatStatus::kOk) return st;
    const auto first = static_cast<uint8_t>(e.name[0]);
    if (first == kEntryEnd) break;
    if (first == kEntryDeleted || IsLongNamePart(e) || !e.IsLabel()) continue;
    out.assign(e.name.data(), e.name.size());
    while (!out.empty() && out.back() == ' ') out.pop_back();
    break;
  }
  return FatStatus::kOk;
}

// Sets up the search state and lets FindNext fetch the first match. The pattern is made from the
// raw last part of the path, because text with wildcards need not be a valid short name.
FatStatus FatVolume::FindFirst(std::string_view pathPattern, uint8_t attributes, FatSearch& search,
                               FileInfo& out) {
  if (FatStatus st = Begin(); st != FatStatus::kOk) return st;
  ParsedPath parsed;
  if (FatStatus st = ParsePath(pathPattern, parsed); st != FatStatus::kOk) return st;
  std::optional<ShortName> pattern = ToPattern(parsed.last);
  if (!pattern) return FatStatus::kNoMoreFiles;
  search = FatSearch{parsed.directory, 0, *pattern, attributes, mount_};
  return FindNext(search, out);
}

// Resumes at the entry after the last match. The stored cluster and entry number mean nothing on
// another disk, so a search from an earlier mount just ends.
FatStatus FatVolume::FindNext(FatSearch& search, FileInfo& out) {
  if (FatStatus st = Begin(); st != FatStatus::kOk) return st;
  if (search.mount != mount_) return FatStatus::kNoMoreFiles;
  Slot slot;
  for (uint32_t i = search.nextIndex; SlotOf(search.directoryCluster, i, slot); ++i) {
    DirEntry e;
    if (FatStatus st = ReadEntry(slot, e); st != FatStatus::kOk) return st;
    const auto first = static_cast<uint8_t>(e.name[0]);
    if (first == kEntryEnd) break;
    if (first == kEntryDeleted || !Selected(e, search.attributes)) continue;
    if (!MatchesPattern(search.pattern, e.name)) continue;
    search.nextIndex = i + 1;
    out = InfoOf(e);
    return FatStatus::kOk;
  }
  // No directory reaches this number, so SlotOf refuses it and a finished search stays finished.
  search.nextIndex = UINT32_MAX;
  return FatStatus::kNoMoreFiles;
}

FatStatus FatVolume::GetInfo(std::string_view path, FileInfo& out) {
  if (FatStatus st = Begin(); st != FatStatus::kOk) return st;
  std::optional<Found> found;
  if (FatStatus st = FindExisting(path, found); st != FatStatus::kOk) return st;
  out = InfoOf(found->entry);
  return FatStatus::kOk;
}

// Builds the new cluster on disk before the parent gets an entry for it, so a failure on the way
// does not leave a name that leads to unprepared data.
FatStatus FatVolume::MakeDirectory(std::string_view path) {
  if (FatStatus st = BeginChange(); st != FatStatus::kOk) return st;
  ParsedPath parsed;
  if (FatStatus st = ParsePath(path, parsed); st != FatStatus::kOk) return st;
  if (!parsed.name || parsed.name->at(0) == '.') return FatStatus::kPathNotFound;
  std::optional<Found> found;
  if (FatStatus st = Lookup(parsed.directory, *parsed.name, found); st != FatStatus::kOk) return st;
  if (found) return FatStatus::kAccessDenied;
  const uint16_t cluster = fat_.FindFree();
  if (cluster == 0) return FatStatus::kAccessDenied;
  // Marked as used before FreeSlot runs, since that may need a cluster for the parent and must not
  // be given this one.
  fat_.Set(cluster, kFatEndOfChain);
  const DosDateTime now = Now();
  DirEntry entry;
  entry.attributes = FileAttribute::kDirectory;
  entry.time = now.time;
  entry.date = now.date;

  std::vector<uint8_t> block(params_.ClusterBytes(), 0);
  DirEntry dot = entry;
  dot.name = *ToShortName(".");
  dot.firstCluster = cluster;
  dot.Store(block);
  DirEntry dotdot = entry;
  dotdot.name = *ToShortName("..");
  // Is 0 when the parent is the root, the value ParsePath takes as the root when it follows "..".
  dotdot.firstCluster = parsed.directory;
  dotdot.Store(Bytes(block).subspan(kDirEntryBytes));
  FatStatus st = WriteSectors(params_.ClusterSector(cluster), params_.sectorsPerCluster, block.data());
  Slot slot;
  if (st == FatStatus::kOk) st = FreeSlot(parsed.directory, slot);
  if (st != FatStatus::kOk) {
    // Given back before Finish, whose flush would otherwise store the cluster as used with nothing
    // pointing to it.
    fat_.Set(cluster, kFatFree);
    return Finish(st);
  }
  entry.name = *parsed.name;
  entry.firstCluster = cluster;
  return Finish(WriteEntry(slot, entry));
}

// Refuses a directory that still holds anything but its dot entries, deleted entries and long-name
// pieces. A missing name and a plain file both give kPathNotFound.
FatStatus FatVolume::RemoveDirectory(std::string_view path) {
  if (FatStatus st = BeginChange(); st != FatStatus::kOk) return st;
  ParsedPath parsed;
  std::optional<Found> found;
  if (FatStatus st = FindPath(path, parsed, found); st != FatStatus::kOk) return st;
  if (!found || !found->entry.IsDirectory() || parsed.name->at(0) == '.') return FatStatus::kPathNotFound;
  const uint16_t dir = found->entry.firstCluster;
  Slot slot;
  for (uint32_t i = 0; fat_.IsDataCluster(dir) && SlotOf(dir, i, slot); ++i) {
    DirEntry e;
    if (FatStatus st = ReadEntry(slot, e); st != FatStatus::kOk) return st;
    const auto first = static_cast<uint8_t>(e.name[0]);
    if (first == kEntryEnd) break;
    if (first == kEntryDeleted || first == '.' || IsLongNamePart(e)) continue;
    return FatStatus::kAccessDenied;  // not empty
  }
  fat_.FreeChain(dir);
  // Freed clusters may soon belong to another file, so chain positions remembered by handles are
  // made invalid.
  ++chains_;
  return Finish(MarkDeleted(*found));
}

// Gives out the lowest unused handle number and ties it to the node of the file's directory slot.
// On a second open the existing node is kept, so a size changed through one handle is seen by the
// others.
FatStatus FatVolume::OpenNode(const Found& found, FileAccess access, bool modified, int& handle) {
  const uint32_t key = found.slot.Key();
  auto [it, added] = nodes_.try_emplace(key);
  if (added) it->second = Node{found.slot, found.entry.firstCluster, found.entry.size, 0};
  ++it->second.opens;
  size_t index = 0;
  while (index < handles_.size() && handles_[index].used) ++index;
  if (index == handles_.size()) handles_.emplace_back();
  Handle& h = handles_[index];
  // Clears what an earlier user of this number left behind, such as position and cached cluster.
  h = Handle{};
  h.used = true;
  h.node = key;
  h.access = access;
  h.modified = modified;
  h.mount = mount_;
  handle = static_cast<int>(index);
  return FatStatus::kOk;
}

// Shared by Create and CreateNew. An existing file is either refused or emptied in place, keeping
// its entry; otherwise a new entry without data is written. The handle can read and write even if
// the file is created read-only, because that attribute is checked in Open and not in Write.
FatStatus FatVolume::CreateEntry(const ParsedPath& parsed, uint8_t attributes, bool failIfExists, int& handle) {
  if (!parsed.name || parsed.name->at(0) == '.') return FatStatus::kPathNotFound;
  if (attributes & (FileAttribute::kLabel | FileAttribute::kDirectory)) return FatStatus::kAccessDenied;
  std::optional<Found> found;
  if (FatStatus st = Lookup(parsed.directory, *parsed.name, found); st != FatStatus::kOk) return st;
  const DosDateTime now = Now();
  // Keeps read-only, hidden and system from the request and adds archive: 01h becomes 21h.
  const uint8_t attrs = static_cast<uint8_t>((attributes & 0x07) | FileAttribute::kArchive);
  if (found) {
    if (failIfExists) return FatStatus::kFileExists;
    const DirEntry& e = found->entry;
    // Emptying an open file would leave its node with a size and first cluster that no longer
    // hold.
    if (e.IsDirectory() || (e.attributes & FileAttribute::kReadOnly) || IsOpen(found->slot)) {
      return FatStatus::kAccessDenied;
    }
    DirEntry truncated = e;
    truncated.attributes = attrs;
    truncated.firstCluster = 0;
    truncated.size = 0;
    truncated.time = now.time;
    truncated.date = now.date;
    // The entry gives up its clusters on disk before they are freed, so it does not point at
    // clusters another file could get. The table is unchanged up to here, so an error can return
    // without Finish.
    FatStatus st = WriteEntry(found->slot, truncated);
    if (st != FatStatus::kOk) return st;
    // `e` refers to found->entry, so the chain must be freed before that entry is overwritten
    // below.
    fat_.FreeChain(e.firstCluster);
    ++chains_;
    found->entry = truncated;
    if (st = fat_.Flush(device_); st != FatStatus::kOk) return st;
    return OpenNode(*found, FileAccess::kReadWrite, false, handle);
  }
  Slot slot;
  if (FatStatus st = FreeSlot(parsed.directory, slot); st != FatStatus::kOk) return Finish(st);
  DirEntry e;
  e.name = *parsed.name;
  e.attributes = attrs;
  e.time = now.time;
  e.date = now.date;
  FatStatus st = Finish(WriteEntry(slot, e));
  if (st != FatStatus::kOk) return st;
  // The entry number 0 is a filler: OpenNode uses just the slot and the entry.
  return OpenNode(Found{slot, parsed.directory, 0, e}, FileAccess::kReadWrite, false, handle);
}

FatStatus FatVolume::Create(std::string_view path, uint8_t attributes, int& handle) {
  if (FatStatus st = BeginChange(); st != FatStatus::kOk) return st;
  ParsedPath parsed;
  if (FatStatus st = ParsePath(path, parsed); st != FatStatus::kOk) return st;
  return CreateEntry(parsed, attributes, false, handle);
}

// Differs from Create in that an existing file gives kFileExists and is left as it is.
FatStatus FatVolume::CreateNew(std::string_view path, uint8_t attributes, int& handle) {
  if (FatStatus st = BeginChange(); st != FatStatus::kOk) return st;
  ParsedPath parsed;
  if (FatStatus st = ParsePath(path, parsed); st != FatStatus::kOk) return st;
  return CreateEntry(parsed, attributes, true, handle);
}

// Write protection of the disk is not checked here but at the first Write, so a file on a
// protected disk can be opened for writing.
FatStatus FatVolume::Open(std::string_view path, FileAccess access, int& handle) {
  if (FatStatus st = Begin(); st != FatStatus::kOk) return st;
  std::optional<Found> found;
  if (FatStatus st = FindExisting(path, found); st != FatStatus::kOk) return st;
  const DirEntry& e = found->entry;
  if (e.IsDirectory() || e.IsLabel()) return FatStatus::kAccessDenied;
  if ((e.attributes & FileAttribute::kReadOnly) && access != FileAccess::kRead) return FatStatus::kAccessDenied;
  return OpenNode(*found, access, false, handle);
}

// Checks a handle number and finds its node. The outcome shows in the pointers too: `h` stays null
// for a number not in use, and `n` stays null if the disk was lost or changed. Close depends on
// both.
FatStatus FatVolume::UseHandle(int handle, Handle*& h, Node*& n) {
  if (handle < 0 || static_cast<size_t>(handle) >= handles_.size() || !handles_[handle].used) {
    return FatStatus::kInvalidHandle;
  }
  h = &handles_[handle];
  // Must come before the node lookup, since a remount empties nodes_.
  if (FatStatus st = Begin(); st != FatStatus::kOk) return st;
  if (h->mount != mount_) return FatStatus::kInvalidDiskChange;
  auto it = nodes_.find(h->node);
  if (it == nodes_.end()) return FatStatus::kInvalidHandle;
  n = &it->second;
  return FatStatus::kOk;
}

// Runs `use` when the handle and its disk are good, and returns its status; otherwise returns the
// error without calling it.
template <typename Use>
FatStatus FatVolume::OnHandle(int handle, Use use) {
  Handle* h = nullptr;
  Node* n = nullptr;
  if (FatStatus st = UseHandle(handle, h, n); st != FatStatus::kOk) return st;
  return use(*h, *n);
}

// Copies first cluster and size from the node into the entry on disk. The entry is read afresh, so
// a name or attributes changed while the file was open are kept. `touch` sets the archive bit;
// without a stamp the old time stays.
FatStatus FatVolume::SaveNode(const Node& node, bool touch, std::optional<DosDateTime> stamp) {
  DirEntry e;
  if (FatStatus st = ReadEntry(node.slot, e); st != FatStatus::kOk) return st;
  e.firstCluster = node.firstCluster;
  e.size = node.size;
  if (touch) e.attributes |= FileAttribute::kArchive;
  if (stamp) {
    e.time = stamp->time;
    e.date = stamp->date;
  }
  return WriteEntry(node.slot, e);
}

// Releases the handle number even when saving fails or the disk is gone; only a number not in use
// is refused outright. The time of last change is written here rather than at each Write, unless
// SetFileTime has set one through this handle.
FatStatus FatVolume::Close(int handle) {
  Handle* h = nullptr;
  Node* n = nullptr;
  FatStatus st = UseHandle(handle, h, n);
  if (st == FatStatus::kInvalidHandle && !h) return st;
  if (st == FatStatus::kOk && h->modified) {
    st = SaveNode(*n, true, h->stamped ? std::nullopt : std::optional<DosDateTime>(Now()));
  }
  // `n` is null if the disk changed, as the mount has already dropped the nodes.
  if (n && --n->opens <= 0) nodes_.erase(h->node);
  // Both facts are taken before the handle is cleared on the way out.
  const bool stale = h->mount != mount_;
  const bool lost = h->modified;
  *h = Handle{};
  // After a disk change an unmodified handle closes without error, while a modified one reports
  // that its last update could not be saved.
  if (stale) return lost ? FatStatus::kInvalidDiskChange : FatStatus::kOk;
  return Finish(st);
}

// Returns the cluster that holds part `index` of the file, counted from 0. With `extend`, missing
// clusters are added on the way. The result 0 means that the chain ends earlier or, when
// extending, that the disk is full; clusters linked by then stay linked. A new first cluster is
// set in the node and reaches the disk with SaveNode.
uint16_t FatVolume::ClusterAt(Node& node, Handle* h, uint32_t index, bool extend) {
  auto allocate = [&]() -> uint16_t {
    const uint16_t c = fat_.FindFree();
    // Marked as the end at once, so that FindFree does not offer it again and the chain is closed
    // once it is linked.
    if (c != 0) fat_.Set(c, kFatEndOfChain);
    return c;
  };
  uint16_t c = 0;
  uint32_t i = 0;
  // Links lead forward only, so a remembered position helps for the same or a later index. With
  // index 3 remembered, 5 takes two steps, while 2 starts again from the first cluster.
  if (h && h->cachedCluster != 0 && h->chains == chains_ && h->cachedIndex <= index) {
    c = h->cachedCluster;
    i = h->cachedIndex;
  } else if (fat_.IsDataCluster(node.firstCluster)) {
    c = node.firstCluster;
  } else {
    if (!extend) return 0;
    c = allocate();
    if (c == 0) return 0;
    node.firstCluster = c;
  }
  while (i < index) {
    uint16_t next = fat_.Next(c);
    if (next == 0) {
      if (!extend) return 0;
      next = allocate();
      if (next == 0) return 0;
      fat_.Set(c, next);
    }
    c = next;
    ++i;
  }
  if (h) {
    h->cachedCluster = c;
    h->cachedIndex = i;
    h->chains = chains_;
  }
  return c;
}

// Reads from the handle's position up to the end of the file; at or past the end it gives kOk with
// `done` 0. Example with 512-byte sectors and 1024-byte clusters: 1000 bytes from position 700
// come as 324 to finish the sector, 512 as a whole sector and 164 from the next. After an error,
// `done` and the position cover the pieces that succeeded.
FatStatus FatVolume::Read(int handle, uint8_t* data, uint32_t bytes, uint32_t& done) {
  done = 0;
  Handle* h = nullptr;
  Node* n = nullptr;
  if (FatStatus st = UseHandle(handle, h, n); st != FatStatus::kOk) return st;
  if (h->access == FileAccess::kWrite) return FatStatus::kAccessDenied;
  if (h->position >= n->size) return FatStatus::kOk;
  bytes = std::min(bytes, n->size - h->position);
  const uint32_t clusterBytes = params_.ClusterBytes();
  std::array<uint8_t, kSectorBytes> buf{};
  while (done < bytes) {
    const uint32_t pos = h->position;
    const uint16_t c = ClusterAt(*n, h, pos / clusterBytes, false);
    if (c == 0) break;  // the chain is shorter than the size says
    const uint32_t offset = pos % clusterBytes;
    const uint32_t sector = params_.ClusterSector(c) + offset / kSectorBytes;
    const uint32_t within = offset % kSectorBytes;
    uint32_t chunk;
    FatStatus st;
    if (within == 0 && bytes - done >= kSectorBytes) {
      // Whole sectors go directly into the caller's buffer, but no further than the cluster's end,
      // since the next cluster may lie elsewhere on the disk.
      const uint32_t sectors = std::min((bytes - done) / kSectorBytes,
                                        params_.sectorsPerCluster - offset / kSectorBytes);
      chunk = sectors * kSectorBytes;
      st = ReadSectors(sector, sectors, data + done);
    } else {
      chunk = std::min(bytes - done, kSectorBytes - within);
      st = ReadSectors(sector, 1, buf.data());
      if (st == FatStatus::kOk) std::memcpy(data + done, buf.data() + within, chunk);
    }
    if (st != FatStatus::kOk) return st;
    done += chunk;
    h->position += chunk;
  }
  return FatStatus::kOk;
}

// Writes at `position` and adds clusters as needed; null `data` writes zeros. A full disk gives
// kOk with `done` smaller than `bytes`. Saving the entry, flushing the table and moving the
// handle's position are left to the caller.
FatStatus FatVolume::WriteBytes(Node& node, Handle* h, uint32_t position, const uint8_t* data, uint32_t bytes,
                                uint32_t& done) {
  done = 0;
  const uint32_t clusterBytes = params_.ClusterBytes();
  std::array<uint8_t, kSectorBytes> buf{};
  while (done < bytes) {
    const uint16_t c = ClusterAt(node, h, position / clusterBytes, true);
    if (c == 0) break;  // the disk is full: what fitted stays written
    const uint32_t offset = position % clusterBytes;
    const uint32_t sector = params_.ClusterSector(c) + offset / kSectorBytes;
    const uint32_t within = offset % kSectorBytes;
    uint32_t chunk;
    FatStatus st;
    if (within == 0 && data && bytes - done >= kSectorBytes) {
      const uint32_t sectors = std::min((bytes - done) / kSectorBytes,
                                        params_.sectorsPerCluster - offset / kSectorBytes);
      chunk = sectors * kSectorBytes;
      st = WriteSectors(sector, sectors, data + done);
    } else {
      chunk = std::min(bytes - done, kSectorBytes - within);
      st = FatStatus::kOk;
      buf.fill(0);
      // Bytes of the sector that lie inside the file are kept; beyond its end they become 0.
      if (position - within < node.size && chunk < kSectorBytes) st = ReadSectors(sector, 1, buf.data());
      if (st == FatStatus::kOk) {
        if (data) std::memcpy(buf.data() + within, data + done, chunk);
        else std::memset(buf.data() + within, 0, chunk);
        st = WriteSectors(sector, 1, buf.data());
      }
    }
    if (st != FatStatus::kOk) return st;
    done += chunk;
    position += chunk;
    // Grows after each successful piece, so after an error the size still covers just what was
    // written.
    node.size = std::max(node.size, position);
  }
  return FatStatus::kOk;
}

// Growing writes zeros from the old end onwards. If the disk fills up, the result is still kOk
// with a size below the one asked for, so callers have to check node.size.
FatStatus FatVolume::Resize(Node& node, Handle* h, uint32_t size) {
  if (size > node.size) {
    uint32_t done = 0;
    return WriteBytes(node, h, node.size, nullptr, size - node.size, done);
  }
  if (size < node.size) {
    // TrimChain works out the length to keep from this size, so it is set first.
    node.size = size;
    TrimChain(node);
  }
  return FatStatus::kOk;
}

// Cuts the chain to the clusters the size needs. With 1024-byte clusters, 1025 bytes keep (1025 +
// 1023) / 1024 = 2 clusters, and 0 bytes keep none.
void FatVolume::TrimChain(Node& node) {
  const uint32_t clusterBytes = params_.ClusterBytes();
  const uint32_t keep = (node.size + clusterBytes - 1) / clusterBytes;
  if (keep == 0) {
    fat_.FreeChain(node.firstCluster);
    node.firstCluster = 0;
  } else if (uint16_t last = ClusterAt(node, nullptr, keep - 1, false); last != 0) {
    // The link is read before it is replaced by the end mark, as it is the only way to the
    // clusters to be freed.
    const uint16_t rest = fat_.Get(last);
    if (fat_.IsDataCluster(rest)) fat_.FreeChain(rest);
    fat_.Set(last, kFatEndOfChain);
  }
  ++chains_;
}

// Writes at the handle's position, then saves the entry and the table in the same call. Writing 0
// bytes sets the file size to the position, cutting or lengthening the file. A position past the
// end first has the gap filled with zeros.
FatStatus FatVolume::Write(int handle, const uint8_t* data, uint32_t bytes, uint32_t& done) {
  done = 0;
  Handle* h = nullptr;
  Node* n = nullptr;
  if (FatStatus st = UseHandle(handle, h, n); st != FatStatus::kOk) return st;
  if (h->access == FileAccess::kRead) return FatStatus::kAccessDenied;
  if (FatStatus st = device_.CheckWritable(); st != FatStatus::kOk) return st;
  h->modified = true;
  FatStatus st = FatStatus::kOk;
  if (bytes == 0) {
    st = Resize(*n, h, h->position);
  } else {
    if (h->position > n->size) st = Resize(*n, h, h->position);
    // If the disk filled up while the gap was written, the size falls short of the position;
    // nothing more is written, and the caller sees kOk with `done` 0.
    if (st == FatStatus::kOk && n->size >= h->position) {
      st = WriteBytes(*n, h, h->position, data, bytes, done);
      h->position += done;
    }
  }
  // A failed transfer may have added a cluster the size does not reach.
  if (st != FatStatus::kOk) TrimChain(*n);
  // Saved even after an error, so that the entry agrees with the trimmed chain. The earlier error
  // takes precedence in the result.
  FatStatus saved = SaveNode(*n, true, std::nullopt);
  return Finish(st != FatStatus::kOk ? st : saved);
}

// Positions past the end are accepted: Read then returns nothing, and Write fills the gap.
FatStatus FatVolume::SetPosition(int handle, uint32_t position) {
  return OnHandle(handle, [&](Handle& h, Node&) {
    h.position = position;
    return FatStatus::kOk;
  });
}

FatStatus FatVolume::GetPosition(int handle, uint32_t& position) {
  return OnHandle(handle, [&](Handle& h, Node&) {
    position = h.position;
    return FatStatus::kOk;
  });
}

// Comes from the shared node, so it includes what other handles to the same file have written.
FatStatus FatVolume::GetSize(int handle, uint32_t& size) {
  return OnHandle(handle, [&](Handle&, Node& n) {
    size = n.size;
    return FatStatus::kOk;
  });
}

// Read from the directory entry, as the node holds no time. After a Write it still shows the old
// time until the handle is closed.
FatStatus FatVolume::GetFileTime(int handle, DosDateTime& out) {
  return OnHandle(handle, [&](Handle&, Node& n) {
    DirEntry e;
    if (FatStatus st = ReadEntry(n.slot, e); st != FatStatus::kOk) return st;
    out = DosDateTime{e.date, e.time};
    return FatStatus::kOk;
  });
}

FatStatus FatVolume::SetFileTime(int handle, DosDateTime stamp) {
  return OnHandle(handle, [&](Handle& h, Node& n) {
    if (FatStatus st = device_.CheckWritable(); st != FatStatus::kOk) return st;
    // Keeps Close from replacing this time with the current one.
    h.stamped = true;
    return Finish(SaveNode(n, false, stamp));
  });
}

// Marks the entry deleted before freeing the clusters, so a failed entry write leaves the chain
// allocated. An open file is refused because its node would go on using the freed chain.
FatStatus FatVolume::Delete(std::string_view path) {
  if (FatStatus st = BeginChange(); st != FatStatus::kOk) return st;
  std::optional<Found> found;
  if (FatStatus st = FindExisting(path, found); st != FatStatus::kOk) return st;
  const DirEntry& e = found->entry;
  if (e.IsDirectory() || (e.attributes & FileAttribute::kReadOnly) || IsOpen(found->slot)) {
    return FatStatus::kAccessDenied;
  }
  FatStatus st = MarkDeleted(*found);
  if (st == FatStatus::kOk) {
    fat_.FreeChain(e.firstCluster);
    ++chains_;
  }
  return Finish(st);
}

// Within one directory the entry is rewritten in place; to another directory it is copied and the
// old one then deleted. The data clusters stay where they are in both cases. An existing target is
// refused, even if it is the source itself.
FatStatus FatVolume::Rename(std::string_view from, std::string_view to) {
  if (FatStatus st = BeginChange(); st != FatStatus::kOk) return st;
  ParsedPath source;
  std::optional<Found> found;
  if (FatStatus st = FindPath(from, source, found); st != FatStatus::kOk) return st;
  if (!found) return FatStatus::kFileNotFound;
  ParsedPath target;
  if (FatStatus st = ParsePath(to, target); st != FatStatus::kOk) return st;
  if (!target.name || target.name->at(0) == '.') return FatStatus::kPathNotFound;
  std::optional<Found> existing;
  if (FatStatus st = Lookup(target.directory, *target.name, existing); st != FatStatus::kOk) return st;
  if (existing) return FatStatus::kAccessDenied;
  // A directory keeps its ".." entry right only inside the same parent.
  if (found->entry.IsDirectory() && target.directory != source.directory) return FatStatus::kAccessDenied;

  DirEntry moved = found->entry;
  moved.name = *target.name;
  Slot slot = found->slot;
  FatStatus st = FatStatus::kOk;
  if (target.directory == source.directory) {
    // The long name belongs to the old short name and would no longer fit the new one.
    st = DropLongName(*found);
    if (st == FatStatus::kOk) st = WriteEntry(slot, moved);
  } else {
    st = FreeSlot(target.directory, slot);
    // The new entry is written before the old one is deleted, so an error in between leaves two
    // names for the file rather than none.
    if (st == FatStatus::kOk) st = WriteEntry(slot, moved);
    if (st == FatStatus::kOk) st = MarkDeleted(*found);
  }
  // Nodes are found by their directory slot. An open file that moved needs its node stored under
  // the new key, and its handles pointed there, or their next use would fail as invalid.
  if (st == FatStatus::kOk && slot.Key() != found->slot.Key()) {
    if (auto it = nodes_.find(found->slot.Key()); it != nodes_.end()) {
      Node node = it->second;
      node.slot = slot;
      nodes_.erase(it);
      nodes_[slot.Key()] = node;
      for (Handle& h : handles_) {
        // A handle from an earlier disk may hold the same key by chance, so the mount number is
        // compared too.
        if (h.used && h.mount == mount_ && h.node == found->slot.Key()) h.node = slot.Key();
      }
    }
  }
  return Finish(st);
}

FatStatus FatVolume::GetAttributes(std::string_view path, uint8_t& out) {
  if (FatStatus st = Begin(); st != FatStatus::kOk) return st;
  std::optional<Found> found;
  if (FatStatus st = FindExisting(path, found); st != FatStatus::kOk) return st;
  out = found->entry.attributes;
  return FatStatus::kOk;
}

// Changes read-only, hidden, system and archive (together 27h). The directory bit in the request
// must match the entry: 10h for a file and 00h for a directory are both refused.
FatStatus FatVolume::SetAttributes(std::string_view path, uint8_t attributes) {
  if (FatStatus st = BeginChange(); st != FatStatus::kOk) return st;
  std::optional<Found> found;
  if (FatStatus st = FindExisting(path, found); st != FatStatus::kOk) return st;
  DirEntry e = found->entry;
  if ((attributes & FileAttribute::kLabel) ||
      (attributes & FileAttribute::kDirectory) != (e.attributes & FileAttribute::kDirectory)) {
    return FatStatus::kAccessDenied;
  }
  e.attributes = static_cast<uint8_t>((attributes & 0x27) | (e.attributes & FileAttribute::kDirectory));
  return Finish(WriteEntry(found->slot, e));
}

}  // namespace kirva::disk
