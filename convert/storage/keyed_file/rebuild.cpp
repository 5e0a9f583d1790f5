#include "convert/storage/keyed_file/rebuild.h"

#include <vector>

#include "convert/storage/keyed_file/dos_file.h"
#include "convert/storage/keyed_file/dos_services.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"

namespace kirva::storage {
namespace {

constexpr std::int32_t kMaxRebuildRecord = 65535;
constexpr std::uint16_t kDosDiskFull = 101;

// The ".MSG" file of a rebuild: created on the first duplicate, entries appended.
class MessageFile {
 public:
  explicit MessageFile(std::string name) : name_(std::move(name)) {}
  ~MessageFile() { Close(); }

  // Writes one duplicate entry; false with the engine result set to 9500 + the DOS error.
  bool WriteDuplicate(const std::string& key, int index_number, std::span<const std::uint8_t> record) {
    std::string text = "Key " + key + "\r\nwith Number " + std::to_string(index_number) + " duplicate!\r\nDump follows\r\n";
    text.append(reinterpret_cast<const char*>(record.data()), record.size());
    text += "\r\n";
    if (!file_.IsOpen() && !file_.Create(name_)) return Fail();
    if (!file_.WriteAt(offset_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
      return Fail();
    }
    offset_ += static_cast<std::int64_t>(text.size());
    return true;
  }

  void Close() {
    if (file_.IsOpen()) file_.Close();
  }

 private:
  bool Fail() {
    std::uint16_t dos_error = keyed::Result().dosError != 0 ? keyed::Result().dosError : kDosDiskFull;
    keyed::ClearResult();
    keyed::Fail(static_cast<std::uint16_t>(kKfMessageFileBase + dos_error));
    return false;
  }

  std::string name_;
  keyed::DosFile file_;
  std::int64_t offset_ = 0;
};

bool IsLive(std::span<const std::uint8_t> slot) {
  return slot.size() >= 4 && slot[0] == 0 && slot[1] == 0 && slot[2] == 0 && slot[3] == 0;
}

// Sets the ".DAT" aside as the ".SAV" (steps 2 and 3); false with the engine result set.
bool SetDataAside(std::string_view name, const std::string& data_name, const std::string& save_name) {
  bool save_exists = FileExists(save_name);
  if (save_exists && FileExists(data_name)) return keyed::Fail(kKfRebuildBothFiles);
  if (save_exists) return true;  // the old data of a rebuild that was cut short
  std::uint16_t dos_error = RenameFile(data_name, save_name);
  if (dos_error == 0) return true;
  if (keyed::CodeForDosError(dos_error, false) == kKfDosError) return keyed::Fail(kKfRebuildRenameFailed);
  if (name.find(';') == std::string_view::npos) return keyed::Fail(kKfRebuildNoSave);
  DeleteFileQuietly(KfFileName(name, "IDX"));
  KfCopyFile(data_name, save_name);
  return KfOk();
}

// Copies the live slots of the ".SAV" into the new file (step 6).
bool CopyLiveRecords(const std::string& save_name, KfFileBlock block, std::int32_t record_length,
                     keyed::DosFile& save) {
  if (!save.Open(save_name, false)) return false;
  std::vector<std::uint8_t> slot(record_length);
  for (std::int64_t number = 1;; ++number) {
    std::size_t got = 0;
    if (!save.ReadSomeAt(number * record_length, slot, got)) return false;
    if (got < slot.size()) return true;  // the end of the file
    if (!IsLive(slot)) continue;
    std::int32_t new_number = 0;
    KfInsertRecord(block, new_number, slot);
    if (!KfOk()) return false;
  }
}

// Builds every index from the records (step 8), taking out records whose key is a duplicate.
bool BuildIndexes(std::string_view name, KfFileBlock block, std::int32_t record_length, int index_count,
                  const FileKeyBuilder& key_builder) {
  std::vector<std::uint8_t> record(record_length);
  // Taken once, right after the copy: a duplicate taken out while index 1 is built must not
  // shorten the walk of the later indexes, or the last records would miss their entries.
  std::int32_t records = KfAllocatedRecords(block);
  MessageFile messages(KfFileName(name, "MSG"));
  for (int index = 1; index <= index_count; ++index) {
    for (std::int32_t number = 1; number <= records; ++number) {
      KfReadRecord(block, number, record);
      if (!KfOk()) return false;
      if (!IsLive(record)) continue;
      std::string key = key_builder(record, index);
      if (key.size() > 32) key.resize(32);
      if (key.empty()) continue;
      KfInsertKey(block, index, number, key);
      if (KfOk()) continue;
      if (KfErrorCode() != kKfKeyExists) return false;
      if (!messages.WriteDuplicate(key, index, record)) return false;
      for (int earlier = 1; earlier < index; ++earlier) {
        std::string inserted = key_builder(record, earlier);
        if (inserted.size() > 32) inserted.resize(32);
        if (inserted.empty()) continue;
        KfRemoveKey(block, earlier, number, inserted);
        if (!KfOk()) return false;
      }
      KfRemoveRecord(block, number);
      if (!KfOk()) return false;
    }
  }
  return true;
}

}  // namespace

bool RebuildKeyedFile(std::string_view name, std::int32_t record_length, int index_count, KfKeyPairs pairs,
                      const FileKeyBuilder& key_builder) {
  keyed::ClearResult();
  if (record_length > kMaxRebuildRecord) return keyed::Fail(kKfRebuildRecordTooLong);
  std::string data_name = KfFileName(name, "DAT");
  std::string save_name = KfFileName(name, "SAV");
  if (!SetDataAside(name, data_name, save_name)) return false;

  KfCreate(name, record_length, index_count, pairs);
  if (!KfOk()) return false;
  KfFileBlock block = nullptr;
  KfOpen(block, name, false, false, false, false);
  if (!KfOk()) return false;

  keyed::DosFile save;
  bool ok = CopyLiveRecords(save_name, block, record_length, save);
  if (ok) {
    KfFlush(block);
    ok = KfOk();
  }
  // The .SAV goes only once the new file is whole, indexes included: until then a rebuild cut
  // short leaves it beside the new file, never a file that opens without its records or keys.
  if (ok) ok = BuildIndexes(name, block, record_length, index_count, key_builder);
  if (ok) {
    KfClose(block);
    if (!KfOk()) return false;
    save.Close();
    DeleteFileQuietly(save_name);
    return true;
  }
  // Keep the failure while closing what is open. Without its index file the new file fails the
  // next open, which rebuilds again. While the ".SAV" still holds the records the half-copied new
  // data file goes too, so that the next rebuild takes up the ".SAV" instead of meeting both.
  keyed::EngineResult failure = keyed::Result();
  save.Close();
  KfClose(block);
  DeleteFileQuietly(KfFileName(name, "IDX"));
  if (FileExists(save_name)) DeleteFileQuietly(data_name);
  keyed::Result() = failure;
  return false;
}

}  // namespace kirva::storage
