#include "convert/storage/keyed_file/rebuild.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/byte_fields.h"
#include "convert/storage/keyed_file/data_file.h"
#include "convert/storage/keyed_file/dos_file.h"
#include "convert/storage/keyed_file/dos_services.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/keyed_file_format.h"

namespace kirva::storage {
namespace {

constexpr std::int32_t kMaxRebuildRecord = 65535;
constexpr std::uint16_t kDosDiskFull = 101;

// The ".MSG" file of a rebuild: opened on the first record taken out, entries appended. An older
// ".MSG" is kept and written after: it may hold the only copy of records an earlier rebuild took
// out.
class MessageFile {
 public:
  explicit MessageFile(std::string name) : name_(std::move(name)) {}
  ~MessageFile() { Close(); }

  // Writes one duplicate entry; false with the engine result set to 9500 + the DOS error.
  bool WriteDuplicate(const std::string& key, int index_number, std::span<const std::uint8_t> record) {
    return Write("Key " + key + "\r\nwith Number " + std::to_string(index_number) + " duplicate!\r\n", record);
  }
  // Writes the entry of a slot that is not copied as a record.
  bool WriteUnreadable(std::int32_t number, const std::string& why, std::span<const std::uint8_t> slot) {
    return Write("Data not readable\r\nRecord " + std::to_string(number) + ": " + why + "\r\n", slot);
  }
  // Puts what was written on disk; false as Write.
  bool Commit() { return !file_.IsOpen() || file_.Commit() || Fail(); }

  void Close() {
    if (file_.IsOpen()) file_.Close();
  }

 private:
  bool Write(std::string text, std::span<const std::uint8_t> bytes) {
    text += "Dump follows\r\n";
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    text += "\r\n";
    if (!file_.IsOpen()) {
      bool opened = FileExists(name_) ? file_.Open(name_, false) && file_.Size(offset_) : file_.Create(name_);
      if (!opened) return Fail();
    }
    if (!file_.WriteAt(offset_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
      return Fail();
    }
    offset_ += static_cast<std::int64_t>(text.size());
    return true;
  }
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

bool IsBlank(std::span<const std::uint8_t> slot) {
  for (std::size_t i = 4; i < slot.size(); ++i) {
    if (slot[i] != 0) return false;
  }
  return true;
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

// The slots of the old file that its header's deleted chain names, followed from the free head
// until the chain ends or stops making sense (a number outside the file, a loop): a slot that is
// not in use and not found here is a record whose first four bytes are damaged.
std::vector<bool> DeletedSlots(keyed::DosFile& save, std::int32_t record_length, std::int32_t& allocated) {
  std::vector<std::uint8_t> slot(record_length);
  std::size_t got = 0;
  std::int64_t size = 0;
  keyed::DataHeader header;
  allocated = 0;
  if (!save.ReadSomeAt(0, slot, got) || !keyed::DecodeDataHeader(std::span(slot).first(got), header) ||
      !save.Size(size)) {
    return {};
  }
  // A damaged count is never believed beyond the slots the file holds.
  allocated = static_cast<std::int32_t>(
      std::max<std::int64_t>(0, std::min<std::int64_t>(header.allocated, size / record_length - 1)));
  std::vector<bool> deleted(static_cast<std::size_t>(allocated) + 1, false);
  std::array<std::uint8_t, keyed::kSlotLinkBytes> link{};
  for (std::int32_t next = header.freeHead; next != keyed::kNoSlot;) {
    if (next < 1 || next > allocated || deleted[next]) break;
    deleted[next] = true;
    if (!save.ReadSomeAt(static_cast<std::int64_t>(next) * record_length, link, got) || got < link.size()) break;
    next = *ReadI32(link, 0);
  }
  return deleted;
}

// Copies the live slots of the ".SAV" into the new file (step 6); every slot that is not copied
// and is not a deleted record goes to the ".MSG" and the report. `old_numbers` receives the old
// record number of each new record.
bool CopyLiveRecords(const std::string& save_name, KfFileBlock block, std::int32_t record_length,
                     keyed::DosFile& save, MessageFile& messages, std::vector<std::int32_t>& old_numbers,
                     RebuildReport& report) {
  if (!save.Open(save_name, false)) return false;
  std::int32_t allocated = 0;
  std::vector<bool> deleted = DeletedSlots(save, record_length, allocated);
  keyed::ClearResult();
  std::vector<std::uint8_t> slot(record_length);
  auto leave_out = [&](std::int32_t number, std::string why, std::span<const std::uint8_t> bytes) {
    if (!messages.WriteUnreadable(number, why, bytes)) return false;
    report.left_out.push_back({number, std::move(why)});
    return true;
  };
  for (std::int64_t number = 1;; ++number) {
    std::size_t got = 0;
    if (!save.ReadSomeAt(number * record_length, slot, got)) return false;
    const auto record = static_cast<std::int32_t>(number);
    if (got < slot.size()) {
      // The end of the file; a slot it cuts short is kept as far as it goes.
      if (got == 0) return true;
      return leave_out(record,
                       "the file ends inside it (" + std::to_string(got) + " of " + std::to_string(record_length) +
                           " bytes)",
                       std::span(slot).first(got));
    }
    const bool counted = number <= allocated;
    if (IsLive(slot)) {
      // Past the header's count only a slot that holds something is a record (a blank one was
      // never handed out).
      if (!counted && IsBlank(slot)) continue;
      std::int32_t new_number = 0;
      KfInsertRecord(block, new_number, slot);
      if (!KfOk()) return false;
      old_numbers.push_back(record);
      continue;
    }
    if (counted && deleted[static_cast<std::size_t>(number)]) continue;
    if (!counted && IsBlank(slot)) continue;
    if (!leave_out(record,
                   counted ? "its first four bytes are not 0 and it is not on the deleted chain (damaged)"
                           : "past the header's record count and not marked in use",
                   slot)) {
      return false;
    }
  }
}

std::string CutKey(std::string key) {
  if (key.size() > 32) key.resize(32);
  return key;
}

// Builds every index from the records (step 8), taking out records whose key is a duplicate.
bool BuildIndexes(KfFileBlock block, std::int32_t record_length, int index_count,
                  const FileKeyBuilder& key_builder, MessageFile& messages,
                  const std::vector<std::int32_t>& old_numbers, RebuildReport& report) {
  std::vector<std::uint8_t> record(record_length);
  // Taken once, right after the copy: a duplicate taken out while index 1 is built must not
  // shorten the walk of the later indexes, or the last records would miss their entries.
  std::int32_t records = KfAllocatedRecords(block);
  auto old_number = [&](std::int32_t number) {
    return number >= 1 && number <= static_cast<std::int32_t>(old_numbers.size()) ? old_numbers[number - 1] : number;
  };
  for (int index = 1; index <= index_count; ++index) {
    for (std::int32_t number = 1; number <= records; ++number) {
      KfReadRecord(block, number, record);
      if (!KfOk()) return false;
      if (!IsLive(record)) continue;
      std::string key = CutKey(key_builder(record, index));
      if (key.empty()) continue;
      KfInsertKey(block, index, number, key);
      if (KfOk()) continue;
      if (KfErrorCode() != kKfKeyExists) return false;
      std::int32_t holder = 0;
      KfFindExact(block, index, holder, key);
      std::string why = "its key for index " + std::to_string(index) + " is the key of record " +
                        std::to_string(KfOk() ? old_number(holder) : 0) + " (duplicate)";
      keyed::ClearResult();
      if (!messages.WriteDuplicate(key, index, record)) return false;
      report.left_out.push_back({old_number(number), std::move(why)});
      for (int earlier = 1; earlier < index; ++earlier) {
        std::string inserted = CutKey(key_builder(record, earlier));
        if (inserted.empty()) continue;
        KfRemoveKey(block, earlier, number, inserted);
        if (!KfOk()) return false;
      }
      KfRemoveRecord(block, number);
      if (!KfOk()) return false;
      --report.copied;
    }
  }
  return true;
}

}  // namespace

bool RebuildKeyedFile(std::string_view name, std::int32_t record_length, int index_count, KfKeyPairs pairs,
                      const FileKeyBuilder& key_builder, RebuildReport* report_out) {
  RebuildReport report;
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
  MessageFile messages(KfFileName(name, "MSG"));
  std::vector<std::int32_t> old_numbers;
  bool ok = CopyLiveRecords(save_name, block, record_length, save, messages, old_numbers, report);
  report.copied = static_cast<std::int32_t>(old_numbers.size());
  if (ok) {
    KfFlush(block);
    ok = KfOk();
  }
  // The slots taken out are on disk before the .SAV, the only other copy of them, goes; and the
  // .SAV goes only once the new file is whole, indexes included: until then a rebuild cut short
  // leaves it beside the new file, never a file that opens without its records or keys.
  if (ok) ok = messages.Commit();
  if (ok) ok = BuildIndexes(block, record_length, index_count, key_builder, messages, old_numbers, report);
  if (ok) ok = messages.Commit();
  if (report_out != nullptr) *report_out = report;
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
