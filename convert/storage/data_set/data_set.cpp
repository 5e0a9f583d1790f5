/*
 * Keeps typed records and their index entries in step over the keyed file engine. DsStart readies
 * the engine and the buffers, DsOpen opens the files and loads the counters, and DsClose writes
 * the counters back, which DsStop alone does not. A store goes to Update when its record is found
 * and to Add otherwise; both take their key changes back when the engine refuses a key. Reads and
 * updates share stored_, so code that changes a slot must call Forget, or a later read would be
 * answered with old bytes. Finish and FailWith set error_code_ and, on failure, call the reporter.
 */
#include "convert/storage/data_set/data_set.h"

#include <algorithm>

#include "convert/storage/keyed_file/dos_services.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/rebuild.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::storage {
namespace {

// DsStore does not look this ID up but hands the record straight to Add, whose bound kHighestId
// still applies to types that are assigned IDs.
constexpr std::int32_t kNeverLookedUp = 2147483647;

// The engine takes two bytes for each index, the key length and then a flag: key lengths 4 and 9
// give 4, 0, 9, 0, and the rest of the array stays zero. The array has room for 100 indexes.
std::array<std::uint8_t, 200> KeyPairs(int file) {
  std::array<std::uint8_t, 200> pairs{};
  const DataSetFileInfo& info = FileInfo(file);
  for (int i = 0; i < info.index_count; ++i) {
    pairs[2 * i] = static_cast<std::uint8_t>(info.key_lengths[i]);
    pairs[2 * i + 1] = 0;  // every index of the data set is unique
  }
  return pairs;
}

// A link of 0 marks a slot that holds a record. Add and Update set the field to 0 before they
// write, whatever the caller's buffer had there.
bool IsLive(ConstRecordBytes slot) { return Get(slot, header::kEngineLink) == 0; }

// Bytes of a record of `type` held in `record` that go to and from its slot. The 18-byte header
// always travels, so that even a Default record of length 0 keeps its kind and ID on disk.
std::size_t StoredLength(ConstRecordBytes record, int type, std::size_t slot_size) {
  std::size_t length = static_cast<std::size_t>(RecordLength(type, Get(record, header::kId)));
  length = std::max<std::size_t>(length, header::kSize);
  // Neither the slot nor the caller's buffer may be overrun: a length of 120 with a 100-byte slot
  // and a larger buffer gives 100, while a length of 0 has already been raised to 18.
  return std::min({length, slot_size, record.size()});
}

}  // namespace

DataSet::DataSet(DataSetOptions options) : options_(std::move(options)) {}

DataSet::~DataSet() {
  if (started_) DsStop();
}

std::string DataSet::FileName(int file) const { return options_.path_prefix + "KIRVA_" + std::to_string(file); }

// A general error raised along the way, such as a key that could not be removed, turns even a
// successful last step into a failure. The file is named before Check, so that the reporter
// already has the name.
bool DataSet::Finish(bool ok) {
  if (ok && !GeneralError()) {
    error_code_ = 0;
    return true;
  }
  error_code_ = KfErrorCode();
  NameReportedFile();
  Check(KfErrorClass());
  return false;
}

// For failures the layer finds itself, and for engine codes saved before clean-up calls replaced
// the engine's last result.
bool DataSet::FailWith(std::uint16_t code, int error_class) {
  error_code_ = code;
  NameReportedFile();
  Report(error_class, code);
  return false;
}

void DataSet::NameReportedFile() const { SetReportedFile(active_file_ != 0 ? FileName(active_file_) : std::string()); }

void DataSet::Stop(int exit_code, int file, const char* what) const {
  StopProgram({exit_code, KfErrorCode(), file != 0 ? FileName(file) : std::string(), what});
}

// Key numbers count from 1, and IndexOf subtracts 1 without a check of its own, so this must come
// first. A type without keys is refused even for key number 1, which is what the stores,
// DsReadById and DsDelete ask for.
bool DataSet::CheckType(int type, int key_number) {
  if (!open_) return FailWith(kKfInvalidBlock, 4);
  if (!IsRecordType(type) || key_number < 1 || key_number > TypeInfo(type).key_count) {
    return FailWith(kKfIndexNumberRange, 4);
  }
  return true;
}

// --- life ---

bool DataSet::DsStart() {
  Forget();
  if (started_) return true;
  // The engine is given what the free-memory figure leaves after cache_bytes: 400000 less 50000
  // gives 350000, and a figure below cache_bytes gives 0 instead of a negative number.
  KfStartup(static_cast<std::int32_t>(std::max<std::int64_t>(0, FreeMemoryFigure() - options_.cache_bytes)), false);
  if (!KfOk()) return Finish(false);
  started_ = true;
  // Both buffers get their full size here because later reads take spans of stored_ without
  // checking its size. DsStop empties them, and open_ is false by then, so the record operations
  // refuse to run.
  stored_.assign(kRecordBufferSize, 0);
  default_50_.assign(kRecordBufferSize, 0);
  counters_.fill(0);
  today_ = options_.today != -2 ? options_.today : ClockToday();
  now_ = options_.now != -2 ? options_.now : ClockNow();
  error_code_ = 0;
  return true;
}

bool DataSet::DsStop() {
  Forget();
  // The engine's shutdown flushes and closes the files still open; the counters are saved by
  // DsClose only.
  if (started_) KfShutdown();
  for (FileState& state : files_) state.block = nullptr;
  open_ = false;
  started_ = false;
  stored_.clear();
  default_50_.clear();
  return true;
}

// Leaves file open in its FileState or returns false with the engine's code. A file is rebuilt in
// three cases: its rebuild was cut short, rebuild_all asks for it, or the engine says it was left
// in use. The last two need repair on and read_only off, and so does taking up the first.
bool DataSet::OpenFile(int file) {
  active_file_ = file;
  rebuilt_[file - 1] = false;
  rebuild_reports_[file - 1] = {};
  const DataSetFileInfo& info = FileInfo(file);
  std::string name = FileName(file);
  std::array<std::uint8_t, 200> pairs = KeyPairs(file);
  bool data_missing = !FileExists(KfFileName(name, "DAT"));
  // A rebuild that was cut short left the records in the .SAV file: creating an empty file in
  // their place would lose them, so the rebuild is taken up again instead.
  bool interrupted_rebuild = data_missing && FileExists(KfFileName(name, "SAV"));
  if (data_missing && !interrupted_rebuild && options_.create_missing) {
    KfCreate(name, info.record_length, info.index_count, pairs);
    if (!KfOk()) return false;
  }
  FileState& state = files_[file - 1];
  const bool rebuild_now = options_.rebuild_all && options_.repair && !options_.read_only;
  if (!interrupted_rebuild && !rebuild_now) {
    KfOpen(state.block, name, options_.read_only, false, false, false);
    // Only the in-use code leads on to a rebuild; any other failure is returned as it is.
    if (KfOk() || KfErrorCode() != kKfInUse || !options_.repair || options_.read_only) return KfOk();
  } else if (!options_.repair || options_.read_only) {
    return false;
  }
  // The rebuild knows records only as bytes, so it gets its keys from here, by the file's own
  // index number and not by a type's key number.
  auto key_builder = [file](ConstRecordBytes record, int index) { return BuildFileKey(record, file, index); };
  // Set before the attempt, so rebuilt() is also true for a file whose rebuild failed.
  rebuilt_[file - 1] = true;
  if (!RebuildKeyedFile(name, info.record_length, info.index_count, pairs, key_builder, &rebuild_reports_[file - 1])) {
    return false;
  }
  // There is one rebuild for each open: if this second attempt fails, the failure stands.
  KfOpen(state.block, name, options_.read_only, false, false, false);
  return KfOk();
}

bool DataSet::DsOpen() {
  Forget();
  if (!started_) return FailWith(kKfNotStarted, 4);
  if (open_) return true;
  failed_file_ = 0;
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    if (!OpenFile(file)) {
      failed_file_ = file;
      // Saved now, because the KfClose calls below replace the engine's last result.
      std::uint16_t code = KfErrorCode();
      // A file that never opened must not stay half open beside the others.
      for (FileState& state : files_) {
        if (state.block != nullptr) KfClose(state.block);
        state.block = nullptr;
      }
      // An interrupted rebuild that may not be taken up again makes OpenFile return false without
      // a failed engine call, so the code can be 0 here; a failure must not carry the code for
      // success.
      if (code == 0) code = kKfFileNotFound;
      return FailWith(code, ErrorClassOf(code));
    }
  }
  // Must be set before LoadCounters, whose reads and stores go through CheckType and are refused
  // while the set is not open.
  open_ = true;
  LoadCounters();  // a failure in it has been reported by the operation that failed
  return error_code_ == 0;
}

void DataSet::LoadCounters() {
  std::vector<std::uint8_t> counters(kRecordBufferSize, 0);
  bool found = DsReadById(counters, kDefault, system_counters::kId);
  if (!found) {
    StartRecord(counters, kDefault, today_);
    Set(counters, header::kId, system_counters::kId);
    Set(counters, system_counters::kDataSetDate, today_);
    Set(counters, system_counters::kDataSetTime, now_);
    Set(counters, system_counters::kArchive, 0);
  }
  archive_ = Get(counters, system_counters::kArchive) != 0;
  for (FileState& state : files_) {
    state.date = Get(counters, system_counters::kDataSetDate);
    state.time = Get(counters, system_counters::kDataSetTime);
    state.archive = archive_;
  }
  // A run that ended without DsClose left its counters unsaved, so each one is raised to the ID in
  // the last entry of the type's first index: 40 stored and 55 found give 55. Without this, IDs
  // already in use could be given out again. Types without keys keep the stored number.
  for (int type = 0; type < kRecordTypeCount; ++type) {
    counters_[type] = Get(counters, Nth(system_counters::kCounter, type, system_counters::kCounterStride));
    if (TypeInfo(type).key_count == 0) continue;
    std::string key;
    std::int32_t record_number = 0;
    KfResetCursor(BlockOf(type), IndexOf(type, 1));
    KfStepBack(BlockOf(type), IndexOf(type, 1), record_number, key);
    if (KfOk()) counters_[type] = std::max(counters_[type], IdFromKey(key));
  }
  // A missing record has left its code here, which is normal for a new set. DsOpen judges by
  // error_code_, so it is cleared before the store that may really fail.
  error_code_ = 0;
  // This puts the record on disk from the first open on. It still has the counters as they were
  // read; the raised ones are written by DsClose.
  if (!options_.read_only && !DsStoreDefault(counters, system_counters::kId)) return;
  if (!DsReadById(default_50_, kDefault, default_50::kId)) {
    // A failed read can leave bytes behind, since DsReadAt copies a packed record before it
    // returns false; the new record must start from zeros.
    std::fill(default_50_.begin(), default_50_.end(), std::uint8_t{0});
    StartRecord(default_50_, kDefault, today_);
    Set(default_50_, header::kId, default_50::kId);
  }
  // Set in memory only; it reaches the disk when DsClose stores the record.
  Set(default_50_, default_50::kOpenedMark, 1);
  error_code_ = 0;
}

bool DataSet::DsClose() {
  Forget();
  if (!open_) return true;
  bool ok = true;
  if (!options_.read_only) {
    std::vector<std::uint8_t> counters(kRecordBufferSize, 0);
    if (!DsReadById(counters, kDefault, system_counters::kId)) {
      std::fill(counters.begin(), counters.end(), std::uint8_t{0});
      StartRecord(counters, kDefault, today_);
    }
    for (int type = 0; type < kRecordTypeCount; ++type) {
      Set(counters, Nth(system_counters::kCounter, type, system_counters::kCounterStride), counters_[type]);
    }
    // The first file can speak for all of them, because LoadCounters gave each the same date and
    // time.
    Set(counters, system_counters::kDataSetDate, files_[0].date);
    Set(counters, system_counters::kDataSetTime, files_[0].time);
    Set(counters, system_counters::kArchive, archive_ ? 1 : 0);
    // The record's browse index numbers belong to a program that browses the indexes; this one
    // browses none, so they (and every other byte not named here) go back as they were read.
    ok = DsStoreDefault(counters, system_counters::kId) && ok;
    // The store stands before "&& ok" so that it runs even when the one above failed.
    ok = DsStoreDefault(default_50_, default_50::kId) && ok;
  }
  bool closed = true;
  // One file that fails to close does not keep the others from being closed, and its block is
  // dropped as well.
  for (FileState& state : files_) {
    if (state.block == nullptr) continue;
    KfClose(state.block);
    closed = KfOk() && closed;
    state.block = nullptr;
  }
  open_ = false;
  if (!closed) {
    // Reported as class 1, code 1: no message row matches, so nothing is shown.
    error_code_ = KfErrorCode();
    SetGeneralError();
    Report(1, 1);
    return false;
  }
  return ok;
}

// --- storing ---

// Every record stored names its type in its header, however its buffer was made (a relation
// or posting built from zeros included): a reader of the set may rely on that.
void DataSet::Stamp(RecordBytes record, int type) {
  Set(record, header::kType, static_cast<std::uint8_t>(type));
  Set(record, header::kStamp, header::kStoredStamp);
  // The day was fixed in DsStart, so a run that passes midnight goes on stamping the day it began.
  Set(record, header::kChangeDate, today_);
}

// Enters a new record in its type's indexes, all or none. If key 3 is refused, keys 2 and 1 are
// removed and then the record's slot, so no entry is left naming a slot without a record. The
// refusal's code is saved first and is the one reported; a removal that fails on the way raises
// the general error.
bool DataSet::InsertKeys(ConstRecordBytes record, int type, std::int32_t record_number) {
  Forget();
  KfFileBlock block = BlockOf(type);
  for (int k = 1; k <= TypeInfo(type).key_count; ++k) {
    std::string key = BuildTypeKey(record, type, k);
    // An empty key means that the record has no entry in this index. Update and DsDelete keep to
    // the same rule.
    if (key.empty()) continue;
    KfInsertKey(block, IndexOf(type, k), record_number, key);
    if (KfOk()) continue;
    std::uint16_t code = KfErrorCode();
    for (int back = k - 1; back >= 1; --back) {
      std::string inserted = BuildTypeKey(record, type, back);
      if (!inserted.empty()) KfRemoveKey(block, IndexOf(type, back), record_number, inserted);
      if (!KfOk()) SetGeneralError();
    }
    KfRemoveRecord(block, record_number);
    if (!KfOk()) SetGeneralError();
    return FailWith(code, ErrorClassOf(code));
  }
  return true;
}

bool DataSet::Add(RecordBytes record, int type) {
  Forget();
  const RecordTypeInfo& info = TypeInfo(type);
  if (info.assigns_ids) {
    if (archive_) return FailWith(kDsArchiveRefused, 3);
    // The counter stays one below the last ID given: at 7 it becomes 8 and the record gets 9. It
    // is not set back when the insert fails, so that ID is skipped. An ID the caller brought along
    // leaves the counter alone.
    if (Get(record, header::kId) == 0) {
      // Counted in 64 bits: the conversion may have set the counter anywhere, up to the top.
      std::int64_t counter = static_cast<std::int64_t>(counters_[type]) + 1;
      if (counter + 1 > kHighestId) Stop(kExitIdOverflow, info.file, "no record ID is left for a new record");
      counters_[type] = static_cast<std::int32_t>(counter);
      Set(record, header::kId, counters_[type] + 1);
    }
    if (Get(record, header::kId) > kHighestId) Stop(kExitIdOverflow, info.file, "a record ID lies above the highest");
  }
  Set(record, header::kEngineLink, 0);
  Set(record, header::kKind, static_cast<std::uint8_t>(info.kind));
  Set(record, header::kPackedLength, 0);
  KfFileBlock block = BlockOf(type);
  // The slot buffer is kept between stores: same bytes, no allocation per record.
  slot_.assign(FileInfo(info.file).record_length, 0);
  std::size_t length = StoredLength(record, type, slot_.size());
  std::copy_n(record.begin(), length, slot_.begin());
  std::int32_t record_number = 0;
  // The slot comes before the keys because the index entries need its record number. A run killed
  // between the two leaves a record without some or all of its keys.
  KfInsertRecord(block, record_number, slot_);
  if (!KfOk()) return Finish(false);
  if (!InsertKeys(record, type, record_number)) return false;
  last_record_number_ = record_number;
  return Finish(true);
}

// stored_ must already hold the slot's present bytes, which DsStore and DsStoreAt see to: the old
// keys are built from them. Only keys that differ are touched, and the slot is written last, so a
// refused key leaves the record on disk as it was.
bool DataSet::Update(RecordBytes record, int type, std::int32_t record_number) {
  Forget();
  const RecordTypeInfo& info = TypeInfo(type);
  KfFileBlock block = BlockOf(type);
  std::span<std::uint8_t> stored(stored_.data(), FileInfo(info.file).record_length);
  Set(record, header::kEngineLink, 0);
  Set(record, header::kKind, static_cast<std::uint8_t>(info.kind));
  Set(record, header::kPackedLength, 0);
  for (int k = 1; k <= info.key_count; ++k) {
    std::string old_key = BuildTypeKey(stored, type, k);
    std::string new_key = BuildTypeKey(record, type, k);
    if (old_key == new_key) continue;
    // Once a removal has failed, no further old entries are taken out.
    if (!old_key.empty() && !GeneralError()) {
      KfRemoveKey(block, IndexOf(type, k), record_number, old_key);
      if (!KfOk()) SetGeneralError();
    }
    if (new_key.empty()) continue;
    KfInsertKey(block, IndexOf(type, k), record_number, new_key);
    if (KfOk()) continue;
    std::uint16_t code = KfErrorCode();
    // Put the keys changed so far back as they were, the last one first.
    for (int back = k; back >= 1; --back) {
      std::string was = BuildTypeKey(stored, type, back);
      std::string now = BuildTypeKey(record, type, back);
      if (was == now) continue;
      // Key k itself was refused, so it has no new entry to remove. If keys 2 and 3 change and 3
      // is refused, old 3 goes back in, new 2 comes out and old 2 goes back in.
      if (back < k && !now.empty()) {
        KfRemoveKey(block, IndexOf(type, back), record_number, now);
        if (!KfOk()) SetGeneralError();
      }
      if (!was.empty()) {
        KfInsertKey(block, IndexOf(type, back), record_number, was);
        if (!KfOk()) SetGeneralError();
      }
    }
    return FailWith(code, ErrorClassOf(code));
  }
  std::size_t length = StoredLength(record, type, stored.size());
  // Laid over the old bytes, so whatever the slot holds past the type's length is kept, where Add
  // would have zeros.
  std::copy_n(record.begin(), length, stored.begin());
  KfWriteRecord(block, record_number, stored);
  if (KfOk()) last_record_number_ = record_number;
  return Finish(KfOk());
}

bool DataSet::DsStore(RecordBytes record, int type) {
  Forget();
  if (!CheckType(type, 1)) return false;
  Stamp(record, type);
  std::int32_t id = Get(record, header::kId);
  // An ID of 0 or below has no record to look for, so the record is added, and Add gives a 0 its
  // number if the type is assigned IDs.
  if (id > 0 && id != kNeverLookedUp) {
    std::int32_t record_number = 0;
    KfFindExact(BlockOf(type), IndexOf(type, 1), record_number, IdKey(id));
    if (KfOk()) {
      KfReadRecord(BlockOf(type), record_number, std::span(stored_.data(), FileInfo(TypeInfo(type).file).record_length));
      if (!KfOk()) return Finish(false);
      return Update(record, type, record_number);
    }
    // Only a key that is truly absent may lead to Add. After any other failure the record might
    // exist, and adding it would store it twice.
    if (KfErrorCode() != kKfKeyNotFound) return Finish(false);
  }
  return Add(record, type);
}

bool DataSet::DsStoreAt(RecordBytes record, int type, std::int32_t record_number) {
  if (!CheckType(type, 1)) return false;
  Stamp(record, type);
  if (record_number != 0) {
    std::span<std::uint8_t> stored(stored_.data(), FileInfo(TypeInfo(type).file).record_length);
    // An unreadable slot, a free one or one of another kind is not overwritten: the record is
    // added in a new slot, and last_record_number() tells which.
    if (ReadSlot(type, record_number) && IsLive(stored) && Get(stored, header::kKind) == TypeInfo(type).kind) {
      return Update(record, type, record_number);
    }
  }
  return Add(record, type);
}

bool DataSet::DsStoreDefault(RecordBytes record, std::int32_t id) {
  Set(record, header::kId, id);
  return DsStore(record, kDefault);
}

// --- reading and deleting ---

bool DataSet::ReadSlot(int type, std::int32_t record_number) {
  if (record_number == 0) {
    Stop(kExitReadAtZero, TypeInfo(type).file, "record number 0 was to be read (an index entry names record 0)");
  }
  // DsStoreAt or DsReadAt on the slot read last is served from stored_ without another engine
  // read.
  if (Holds(type, record_number)) {
    keyed::ClearResult();  // as a read of the same bytes would leave the engine
    return true;
  }
  // Forgotten before the read and noted again only after success, as a failed read may leave
  // stored_ partly changed.
  Forget();
  KfReadRecord(BlockOf(type), record_number, std::span(stored_.data(), FileInfo(TypeInfo(type).file).record_length));
  if (!KfOk()) return false;
  held_file_ = TypeInfo(type).file;
  held_number_ = record_number;
  return true;
}

bool DataSet::DsReadAt(RecordBytes record, int type, std::int32_t record_number) {
  if (!open_) return FailWith(kKfInvalidBlock, 4);
  if (!IsRecordType(type)) return FailWith(kKfIndexNumberRange, 4);
  if (!ReadSlot(type, record_number)) return Finish(false);
  std::span<const std::uint8_t> stored(stored_.data(), FileInfo(TypeInfo(type).file).record_length);
  if (Get(stored, header::kKind) != TypeInfo(type).kind) return FailWith(kKfShortRead, 4);
  // The length depends on the ID found in the slot, not on one the caller expects. Bytes of the
  // caller's buffer past it are left as they were.
  std::size_t length = std::min<std::size_t>(RecordLength(type, Get(stored, header::kId)), record.size());
  std::copy_n(stored.begin(), length, record.begin());
  // The caller has the bytes as they are stored, still packed, and gets false with code 10; the
  // reporter is not called.
  if (Get(stored, header::kPackedLength) != 0) {
    error_code_ = kPackedRecordResult;
    return false;
  }
  return Finish(true);
}

bool DataSet::DsReadById(RecordBytes record, int type, std::int32_t id) {
  if (!CheckType(type, 1)) return false;
  std::int32_t record_number = 0;
  KfFindExact(BlockOf(type), IndexOf(type, 1), record_number, IdKey(id));
  if (!KfOk()) return Finish(false);
  return DsReadAt(record, type, record_number);
}

// The record passed in must have the key fields as they are stored, because the entries to remove
// are built from it; changed fields would leave the old entries behind, naming a removed slot.
bool DataSet::DsDelete(ConstRecordBytes record, int type, std::int32_t record_number) {
  Forget();
  if (record_number == 0) {
    // Checked ahead of CheckType, so the type may still be out of range; file 0 then gives the
    // stop an empty name.
    Stop(kExitDeleteAtZero, IsRecordType(type) ? TypeInfo(type).file : 0,
         "record number 0 was to be deleted (an index entry names record 0)");
  }
  if (!CheckType(type, 1)) return false;
  KfFileBlock block = BlockOf(type);
  KfRemoveRecord(block, record_number);
  if (!KfOk()) return Finish(false);
  for (int k = 1; k <= TypeInfo(type).key_count; ++k) {
    std::string key = BuildTypeKey(record, type, k);
    if (key.empty()) continue;
    KfRemoveKey(block, IndexOf(type, k), record_number, key);
    // The remaining keys are still removed, and the general error makes the closing Finish return
    // false.
    if (!KfOk()) SetGeneralError();
  }
  return Finish(true);
}

// --- walking the indexes ---

bool DataSet::DsFindExact(int type, int key_number, const std::string& key, std::int32_t& record_number) {
  if (!CheckType(type, key_number)) return false;
  KfFindExact(BlockOf(type), IndexOf(type, key_number), record_number, key);
  return Finish(KfOk());
}

bool DataSet::DsFindAtLeast(int type, int key_number, std::string& key, std::int32_t& record_number) {
  if (!CheckType(type, key_number)) return false;
  KfFindAtLeast(BlockOf(type), IndexOf(type, key_number), record_number, key);
  return Finish(KfOk());
}

bool DataSet::DsFindAbove(int type, int key_number, std::string& key, std::int32_t& record_number) {
  if (!CheckType(type, key_number)) return false;
  KfFindAbove(BlockOf(type), IndexOf(type, key_number), record_number, key);
  return Finish(KfOk());
}

bool DataSet::DsFirst(int type, int key_number, std::string& key, std::int32_t& record_number) {
  if (!CheckType(type, key_number)) return false;
  // With the cursor reset, a step forward lands on the first entry; DsLast steps back from the
  // same state to reach the last one.
  KfResetCursor(BlockOf(type), IndexOf(type, key_number));
  KfStepForward(BlockOf(type), IndexOf(type, key_number), record_number, key);
  return Finish(KfOk());
}

bool DataSet::DsLast(int type, int key_number, std::string& key, std::int32_t& record_number) {
  if (!CheckType(type, key_number)) return false;
  KfResetCursor(BlockOf(type), IndexOf(type, key_number));
  KfStepBack(BlockOf(type), IndexOf(type, key_number), record_number, key);
  return Finish(KfOk());
}

// Goes on from where the cursor of this index stands, so a DsFirst or a find comes first. The
// engine holds the cursor by file block and index, so two walks over the same key move each other.
// The end of the index comes back as false through Finish, like a failure.
bool DataSet::DsNext(int type, int key_number, std::string& key, std::int32_t& record_number) {
  if (!CheckType(type, key_number)) return false;
  KfStepForward(BlockOf(type), IndexOf(type, key_number), record_number, key);
  return Finish(KfOk());
}

bool DataSet::DsHasKey(int type, int key_number, const std::string& key, std::int32_t record_number) {
  // Tested here and not by CheckType, so that a bad argument or a closed set is a plain "no" that
  // leaves error_code_ alone and reports nothing.
  if (!open_ || !IsRecordType(type) || key_number < 1 || key_number > TypeInfo(type).key_count) return false;
  return KfHasEntry(BlockOf(type), IndexOf(type, key_number), record_number, key);
}

}  // namespace kirva::storage
