/*
 * Writes version-1 record files through the keyed file engine and edits single slot links in
 * closed files. RecordFileWriter must go through Create, then Add or Remove, then Close;
 * WriteRecordFile wraps that sequence for one list of records, and Version1RecordSet packs typed
 * records into four lists and hands each to WriteRecordFile. The link functions go around the
 * engine and compute a byte offset from slot number and slot length, so they need the same slot
 * length the file was created with.
 */
#include "convert/conversion/version1/version1_writer.h"

#include <array>
#include <optional>

#include "common/byte_fields.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/keyed_file/variable_length_records.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"

namespace kirva::conversion::v1 {

namespace {

// The index of a version-1 file is never read here; one index of 8-byte keys stands for it.
constexpr int kIndexKeyLength = 8;
// What the engine's page cache may take when the writer starts it.
constexpr std::uint32_t kEngineMemory = 100000;

std::array<std::uint8_t, 200> IndexPairs() {
  // Only the first pair is filled. Create hands the table over in both cases and passes 1 or 0 as
  // the number of indexes beside it.
  std::array<std::uint8_t, 200> pairs{};
  pairs[0] = kIndexKeyLength;
  pairs[1] = 1;  // duplicates
  return pairs;
}

// Where a slot's link lies: the long at R-4 of its trailer; none for no slot or past 4 GB.
std::optional<std::uint32_t> ChainLinkOffset(std::uint32_t slot_length, std::int32_t slot) {
  if (slot <= 0 || slot_length < 6) return std::nullopt;
  // Slot 0 begins at byte 0, so slot 3 of 128 bytes spans 384 to 511 and its link lies at 3 * 128
  // + 128 - 4 = 508. The product is taken in 64 bits so that a large slot number cannot wrap
  // before the range check.
  auto offset = static_cast<std::uint64_t>(slot) * slot_length + slot_length - 4;
  if (offset > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(offset);
}

}  // namespace

// The link is written into the closed file.
bool SetChainLink(const std::string& name, std::uint32_t slot_length, std::int32_t slot, std::int32_t next) {
  const std::optional<std::uint32_t> offset = ChainLinkOffset(slot_length, slot);
  if (!offset) return false;
  dos::File file;
  if (file.Open(name + ".DAT", dos::kOpenReadWrite) != dos::kOk) return false;
  std::array<std::uint8_t, 4> bytes{};
  WriteI32(bytes, 0, next);
  auto written = dos::WriteFileAt(file.handle(), *offset, bytes);
  // A short write counts as failure, and so does a failing close after a full write.
  return written.ok() && written.value == bytes.size() && file.Close() == dos::kOk;
}

// A result of 0 can mean a stored link of 0 as well as a failure; callers cannot tell the two
// apart.
std::int32_t ChainLink(const std::string& name, std::uint32_t slot_length, std::int32_t slot) {
  const std::optional<std::uint32_t> offset = ChainLinkOffset(slot_length, slot);
  if (!offset) return 0;
  dos::File file;
  if (file.Open(name + ".DAT", dos::kOpenRead) != dos::kOk) return 0;
  std::array<std::uint8_t, 4> bytes{};
  auto read = dos::ReadFileAt(file.handle(), *offset, bytes);
  if (!read.ok() || read.value != bytes.size()) return 0;
  return ReadI32(bytes, 0).value_or(0);
}

// The result of Close is lost here, so a caller who must know whether the file is complete calls
// Close itself, as WriteRecordFile does.
RecordFileWriter::~RecordFileWriter() { Close(); }

bool RecordFileWriter::Check() {
  if (KfOk()) return true;
  // The first code stays until the next Create; later failures still return false but do not
  // replace it.
  if (error_ == 0) error_ = KfErrorCode();
  return false;
}

bool RecordFileWriter::Create(const std::string& name, std::uint32_t slot_length,
                              bool with_index) {
  // Closing first lets one writer make several files in turn. The error is reset after it, because
  // Close may record one for the previous file.
  Close();
  error_ = 0;
  std::uint32_t free = dos::FreeMemory();
  // The test keeps the unsigned subtraction from wrapping: 500000 free bytes pass 400000, while
  // 100000 or fewer pass 0.
  KfStartup(static_cast<std::int32_t>(free > kEngineMemory ? free - kEngineMemory : 0), false);
  if (KfOk()) {
    // Remembers that this writer owns the engine. One that was already running leaves the flag
    // false, so Close will not shut it down under its other users.
    started_engine_ = true;
  } else if (KfErrorCode() != kKfStartedTwice) {
    return Check();
  }
  dos::DeleteFile(name + ".DAT");
  dos::DeleteFile(name + ".IDX");
  auto pairs = IndexPairs();
  KfCreate(name, static_cast<std::int32_t>(slot_length), with_index ? 1 : 0, pairs);
  if (!Check()) return false;
  KfOpen(block_, name, false, false, false, false);
  return Check();
}

std::int32_t RecordFileWriter::Add(std::span<const std::uint8_t> record) {
  // Without an open file the call fails but leaves error() as it was, since no engine call was
  // made.
  if (block_ == nullptr) return 0;
  std::int32_t head = 0;
  VrAddRecord(block_, record, head);
  return Check() ? head : 0;
}

bool RecordFileWriter::Remove(std::int32_t head) {
  if (block_ == nullptr) return false;
  VrDeleteRecord(block_, head);
  return Check();
}

bool RecordFileWriter::Close() {
  bool ok = true;
  // The file is closed before the engine is shut down. Clearing both members makes a second Close
  // do nothing but repeat the verdict.
  if (block_ != nullptr) {
    KfClose(block_);
    ok = Check();
    block_ = nullptr;
  }
  if (started_engine_) {
    KfShutdown();
    started_engine_ = false;
  }
  // An earlier failed Add or Remove also makes this false, even when the closing itself went well.
  return ok && error_ == 0;
}

bool WriteRecordFile(const std::string& name, std::uint32_t slot_length,
                     const std::vector<StoredRecord>& records, bool with_index,
                     std::vector<std::int32_t>* heads) {
  RecordFileWriter writer;
  if (!writer.Create(name, slot_length, with_index)) return false;
  for (const auto& record : records) {
    std::int32_t head = writer.Add(record);
    // Leaving early lets the destructor close the file. It stays on disk with the records added so
    // far, and `heads` holds just their slots.
    if (head == 0) return false;
    if (heads != nullptr) heads->push_back(head);
  }
  return writer.Close();
}

bool BreakChain(const std::string& name, std::uint32_t slot_length, std::int32_t head) {
  return SetChainLink(name, slot_length, head, head);
}

bool CutChain(const std::string& name, std::uint32_t slot_length, std::int32_t head) {
  dos::File file;
  if (file.Open(name + ".DAT", dos::kOpenRead) != dos::kOk) return false;
  auto size = file.Size();
  file.Close();
  if (!size.ok() || slot_length == 0) return false;
  // A file of 12800 bytes with 128-byte slots has slots 0 to 99; the link becomes 100 + 16 = 116,
  // well past the last one.
  auto beyond = static_cast<std::int32_t>(size.value / slot_length + 16);
  return SetChainLink(name, slot_length, head, beyond);
}

// The record is packed at once, so later changes to the argument have no effect. Members,
// addresses and meetings share one list and keep the order of the calls, whatever their kind.
Version1RecordSet& Version1RecordSet::AddMember(const Member& m) {
  mem_add_.push_back(PackMember(m));
  return *this;
}
Version1RecordSet& Version1RecordSet::AddAddress(const Address& a) {
  mem_add_.push_back(PackAddress(a));
  return *this;
}
Version1RecordSet& Version1RecordSet::AddMeeting(const Meeting& m) {
  mem_add_.push_back(PackMeeting(m));
  return *this;
}
Version1RecordSet& Version1RecordSet::AddGroup(const Group& g) {
  grp_fnd_.push_back(PackGroup(g));
  return *this;
}
Version1RecordSet& Version1RecordSet::AddContribution(const Contribution& c) {
  grp_fnd_.push_back(PackContribution(c));
  return *this;
}
Version1RecordSet& Version1RecordSet::AddOlderContribution(const Contribution& c) {
  grp_fnd_.push_back(PackOlderContribution(c));
  return *this;
}
Version1RecordSet& Version1RecordSet::AddDeposit(const Deposit& d) {
  grp_fnd_.push_back(PackDeposit(d));
  return *this;
}
Version1RecordSet& Version1RecordSet::AddPledge(const Pledge& p) {
  grp_fnd_.push_back(PackPledge(p));
  return *this;
}
Version1RecordSet& Version1RecordSet::AddAttendance(const Attendance& a) {
  att_rec_.push_back(PackAttendance(a));
  return *this;
}
Version1RecordSet& Version1RecordSet::AddFund(const Fund& f) {
  att_rec_.push_back(PackFund(f));
  return *this;
}
Version1RecordSet& Version1RecordSet::AddRelation(const Relation& r) {
  mem_rel_.push_back(PackRelation(r));
  return *this;
}

// The template serves both the const and the changing caller: a const set yields a const list. Its
// return type is deduced, so this definition must stand before AddStored and records.
template <typename Set>
auto& Version1RecordSet::ListOf(Set& set, const std::string& file) {
  if (file == grp_fnd::kName) return set.grp_fnd_;
  if (file == att_rec::kName) return set.att_rec_;
  if (file == mem_rel::kName) return set.mem_rel_;
  return set.mem_add_;
}

Version1RecordSet& Version1RecordSet::AddStored(const std::string& file, StoredRecord record) {
  ListOf(*this, file).push_back(std::move(record));
  return *this;
}

const std::vector<StoredRecord>& Version1RecordSet::records(const std::string& file) const {
  return ListOf(*this, file);
}

bool Version1RecordSet::Write(const std::string& directory, bool with_index) const {
  RecordHeads heads;
  return Write(directory, with_index, heads);
}

bool Version1RecordSet::Write(const std::string& directory, bool with_index,
                              RecordHeads& heads) const {
  std::string prefix = directory;
  // "C:\DATA" gets a backslash, but "C:" stays as it is, since "C:\" would mean the root instead
  // of the drive's current directory.
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != ':') prefix += '\\';
  struct Row {
    const char* name;
    std::uint32_t slot_length;
    const std::vector<StoredRecord>& records;
  };
  const Row rows[] = {{mem_add::kName, mem_add::kSlotLength, mem_add_},
                      {grp_fnd::kName, grp_fnd::kSlotLength, grp_fnd_},
                      {att_rec::kName, att_rec::kSlotLength, att_rec_},
                      {mem_rel::kName, mem_rel::kSlotLength, mem_rel_}};
  for (const Row& row : rows) {
    // Old heads of this file are dropped, so the map can be used again. After a failure the later
    // files are neither written nor given new heads.
    std::vector<std::int32_t>& file_heads = heads[row.name];
    file_heads.clear();
    if (!WriteRecordFile(prefix + row.name, row.slot_length, row.records, with_index, &file_heads))
      return false;
  }
  return true;
}

}  // namespace kirva::conversion::v1
