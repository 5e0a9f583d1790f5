// The version-2 data set: the four keyed record files KIRVA_1..KIRVA_4 and record operations by
// record type on top of the keyed file engine. The layer opens or creates the files (rebuilding
// once a file whose indexes cannot be trusted), keeps the per-type next-ID counters (stored in
// Default record 1), stamps and keys every stored record, and walks indexes by the type's own key
// numbers. Every operation returns true on success; on failure the engine's reporter has been
// called with the error class and code, and error_code() tells the code (the engine's, or the
// layer's own: 10070 for a record of another kind, 10 for a packed record, 20001 for an add to
// an archive data set). Record buffers belong to the caller; the layer copies the type's length.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/storage/keyed_file/rebuild.h"
#include "convert/storage/data_set/record_fields.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {

// Exit codes of the impossible states.
inline constexpr int kExitReadAtZero = 138;
inline constexpr int kExitDeleteAtZero = 139;
inline constexpr int kExitIdOverflow = 240;
inline constexpr std::int32_t kHighestId = 2147483645;
inline constexpr std::uint16_t kPackedRecordResult = 10;  // the layer's own result; shows nothing

struct DataSetOptions {
  std::string path_prefix;     // put before "KIRVA_n"; empty = the current directory
  bool read_only = false;      // open the files read-only; nothing is written back at close
  bool repair = true;          // rebuild a file whose open fails with 10010
  bool create_missing = true;  // create a file whose .DAT is missing
  std::int32_t today = -2;     // the layer's date; -2 = take the clock's
  std::int32_t now = -2;       // seconds since midnight; -2 = take the clock's
  std::int32_t cache_bytes = 50000;  // DOS memory for the engine's page cache
  // The page cache in all, in KB of the host's memory (at least what cache_bytes buys); -1: the
  // setting KIRVA_CACHE_KB, or kDefaultCacheKilobytes when it is unset or not a number.
  std::int64_t cache_kilobytes = -1;
  // Record writes held in memory and written back in offset order (KfSetHeldDataWrites): only for
  // a run that can be done again from its sources, such as the conversion.
  bool hold_data_writes = false;
  bool rebuild_all = false;    // rebuild every file from its data records at open, whatever its indexes
};

inline constexpr std::int64_t kDefaultCacheKilobytes = 4096;
// KIRVA_CACHE_KB as a number of kilobytes (0..1048576), else kDefaultCacheKilobytes.
std::int64_t CacheKilobytesSetting();

class DataSet {
 public:
  explicit DataSet(DataSetOptions options = {});
  ~DataSet();  // stops the engine when started (as DsStop: the counters are not saved)
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  bool DsStart();
  bool DsOpen();
  bool DsClose();
  bool DsStop();
  // Writes back the record writes the open files hold (see hold_data_writes).
  bool DsWriteBack();

  bool DsStore(RecordBytes record, int type);
  bool DsStoreAt(RecordBytes record, int type, std::int32_t record_number);
  // Sets the ID field of a Default record and stores it.
  bool DsStoreDefault(RecordBytes record, std::int32_t id);
  bool DsReadById(RecordBytes record, int type, std::int32_t id);
  bool DsReadAt(RecordBytes record, int type, std::int32_t record_number);
  bool DsDelete(ConstRecordBytes record, int type, std::int32_t record_number);

  bool DsFindExact(int type, int key_number, const std::string& key, std::int32_t& record_number);
  bool DsFindAtLeast(int type, int key_number, std::string& key, std::int32_t& record_number);
  bool DsFindAbove(int type, int key_number, std::string& key, std::int32_t& record_number);
  bool DsFirst(int type, int key_number, std::string& key, std::int32_t& record_number);
  bool DsLast(int type, int key_number, std::string& key, std::int32_t& record_number);
  bool DsNext(int type, int key_number, std::string& key, std::int32_t& record_number);
  bool DsHasKey(int type, int key_number, const std::string& key, std::int32_t record_number);

  // The next-ID counter of type 0..14: the last ID given minus one. The conversion may set it.
  std::int32_t& counter(int type) { return counters_[type]; }
  bool archive() const { return archive_; }
  void set_archive(bool archive) { archive_ = archive; }
  std::int32_t today() const { return today_; }
  std::uint16_t error_code() const { return error_code_; }
  // The record number that the last successful store wrote.
  std::int32_t last_record_number() const { return last_record_number_; }
  // The engine file block of KIRVA_n while the data set is open (null otherwise).
  KfFileBlock file_block(int file) const { return files_[file - 1].block; }
  // Default record 50 as read at open, with its open mark set; stored back at close.
  const std::vector<std::uint8_t>& default_50() const { return default_50_; }
  // Whether the last DsOpen rebuilt KIRVA_n, and what the rebuild copied and left out.
  bool rebuilt(int file) const { return rebuilt_[file - 1]; }
  const RebuildReport& rebuild_report(int file) const { return rebuild_reports_[file - 1]; }
  // The file at which the last DsOpen failed; 0 when none did.
  int failed_file() const { return failed_file_; }

 private:
  struct FileState {
    KfFileBlock block = nullptr;
    std::int32_t date = 0;
    std::int32_t time = 0;
    bool archive = false;
  };

  std::string FileName(int file) const;
  bool OpenFile(int file);
  void LoadCounters();
  bool Finish(bool ok);
  bool FailWith(std::uint16_t code, int error_class);
  bool EngineOk() { return Finish(KfOk()); }
  bool CheckType(int type, int key_number);
  KfFileBlock BlockOf(int type) const {
    active_file_ = TypeInfo(type).file;
    return files_[active_file_ - 1].block;
  }
  // Names the file of the failing operation for the reporter's stop.
  void NameReportedFile() const;
  [[noreturn]] void Stop(int exit_code, int file, const char* what) const;
  int IndexOf(int type, int key_number) const { return TypeInfo(type).keys[key_number - 1].index_number; }
  bool Add(RecordBytes record, int type);
  bool Update(RecordBytes record, int type, std::int32_t record_number);
  bool InsertKeys(ConstRecordBytes record, int type, std::int32_t record_number);
  void Stamp(RecordBytes record, int type);
  bool ReadSlot(int type, std::int32_t record_number);
  // Whether `stored_` holds slot `record_number` of the type's file as it is on disk; any change
  // to the file's slots, and closing or opening, forgets it.
  bool Holds(int type, std::int32_t record_number) const {
    return held_file_ == TypeInfo(type).file && held_number_ == record_number && record_number != 0;
  }
  void Forget() { held_file_ = 0; }

  DataSetOptions options_;
  bool started_ = false;
  bool open_ = false;
  std::array<FileState, kDataSetFileCount> files_{};
  std::array<std::int32_t, kRecordTypeCount> counters_{};
  std::vector<std::uint8_t> stored_;      // the layer's record buffer: a record as stored
  int held_file_ = 0;                     // what stored_ holds, see Holds(); file 0: nothing
  std::int32_t held_number_ = 0;
  std::vector<std::uint8_t> slot_;        // a new record's slot, as handed to the engine
  std::vector<std::uint8_t> default_50_;  // the layer's second buffer
  bool archive_ = false;
  std::int32_t today_ = 0;
  std::int32_t now_ = 0;
  std::uint16_t error_code_ = 0;
  std::int32_t last_record_number_ = 0;
  mutable int active_file_ = 0;  // the file the operation under way works on; 0: none
  int failed_file_ = 0;
  std::array<bool, kDataSetFileCount> rebuilt_{};
  std::array<RebuildReport, kDataSetFileCount> rebuild_reports_{};
};

}  // namespace kirva::storage
