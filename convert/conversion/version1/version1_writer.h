// Writes version-1 record files as the version-1 program kept them: name.DAT, a keyed record
// file of slots of a fixed length whose records are variable-length chains (written through the
// keyed file engine), optionally with an (empty) index file name.IDX. A whole data set's record
// files can be collected in a Version1RecordSet and written at once. Damage for tests (broken
// and cut chains, free slots) is made on closed files. For test data sets and the demo set.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "convert/conversion/version1/version1_records.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"

namespace kirva::conversion::v1 {

// One record file being written. The keyed file engine is started for the writer when it is not
// running yet (and shut down again at Close); a running engine is used as it is.
class RecordFileWriter {
 public:
  RecordFileWriter() = default;
  ~RecordFileWriter();  // closes the file
  RecordFileWriter(const RecordFileWriter&) = delete;
  RecordFileWriter& operator=(const RecordFileWriter&) = delete;

  // Creates name.DAT (`name` a DOS path without extension) with slots of `slot_length` bytes,
  // replacing an old one; with `with_index` also an empty name.IDX.
  bool Create(const std::string& name, std::uint32_t slot_length, bool with_index = false);
  // Adds a stored record (first four bytes 0, 1..65520 bytes); returns its head slot, 0 on failure.
  std::int32_t Add(std::span<const std::uint8_t> record);
  // Deletes the record at that head with all its slots (they become free slots).
  bool Remove(std::int32_t head);
  bool Close();
  // The engine error code of the first failure, 0 when none.
  std::uint16_t error() const { return error_; }

 private:
  bool Check();
  KfFileBlock block_ = nullptr;
  bool started_engine_ = false;
  std::uint16_t error_ = 0;
};

// Writes name.DAT holding the records in order; true when all went in. `heads`, when given,
// gets the head slot of each record (for damaging one of them afterwards).
bool WriteRecordFile(const std::string& name, std::uint32_t slot_length,
                     const std::vector<StoredRecord>& records, bool with_index = false,
                     std::vector<std::int32_t>* heads = nullptr);

// Damage to a closed record file, for the scan's unreadable records:
// the head slot names itself as its continuation (the reader reports a broken chain, 10415);
bool BreakChain(const std::string& name, std::uint32_t slot_length, std::int32_t head);
// the head slot's continuation lies behind the end of the file (a short read, 10070).
bool CutChain(const std::string& name, std::uint32_t slot_length, std::int32_t head);
// Any slot's link (the head's first continuation, a continuation's next one) set to `next`.
bool SetChainLink(const std::string& name, std::uint32_t slot_length, std::int32_t slot, std::int32_t next);
// The link of a slot as it lies in the file; 0 when it cannot be read.
std::int32_t ChainLink(const std::string& name, std::uint32_t slot_length, std::int32_t slot);

// The four record files of a version-1 data set, collected record by record in the order they
// are to be stored (MEM_ADD, GRP_FND, ATT_REC, MEM_REL with their slot lengths).
class Version1RecordSet {
 public:
  Version1RecordSet& AddMember(const Member& member);
  Version1RecordSet& AddAddress(const Address& address);
  Version1RecordSet& AddMeeting(const Meeting& meeting);
  Version1RecordSet& AddGroup(const Group& group);
  Version1RecordSet& AddContribution(const Contribution& contribution);
  Version1RecordSet& AddOlderContribution(const Contribution& contribution);
  Version1RecordSet& AddDeposit(const Deposit& deposit);
  Version1RecordSet& AddPledge(const Pledge& pledge);
  Version1RecordSet& AddAttendance(const Attendance& attendance);
  Version1RecordSet& AddFund(const Fund& fund);
  Version1RecordSet& AddRelation(const Relation& relation);
  // Any stored record (e.g. one of an unknown kind) to a file: "MEM_ADD", "GRP_FND", "ATT_REC"
  // or "MEM_REL" (any other name means MEM_ADD).
  Version1RecordSet& AddStored(const std::string& file, StoredRecord record);

  // Writes MEM_ADD.DAT, GRP_FND.DAT, ATT_REC.DAT and MEM_REL.DAT (each with its .IDX when
  // `with_index`) into `directory` (a DOS path, "" for the current directory; a backslash is
  // put between). A file with no records is written empty of records.
  bool Write(const std::string& directory, bool with_index = true) const;
  // The same, giving the head slot of every record per file name ("MEM_ADD", ...) in order.
  using RecordHeads = std::map<std::string, std::vector<std::int32_t>>;
  bool Write(const std::string& directory, bool with_index, RecordHeads& heads) const;

  const std::vector<StoredRecord>& records(const std::string& file) const;

 private:
  template <typename Set>
  static auto& ListOf(Set& set, const std::string& file);
  std::vector<StoredRecord> mem_add_, grp_fnd_, att_rec_, mem_rel_;
};

}  // namespace kirva::conversion::v1
