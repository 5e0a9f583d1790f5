#include "convert/kirvadb/data_set_dump.h"

#include <algorithm>
#include <vector>

#include "convert/kirvadb/data_set_check.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/kirvadb/record_json.h"
#include "convert/storage/keyed_file/data_file_reader.h"
#include "convert/storage/keyed_file/dos_file.h"
#include "convert/storage/keyed_file/dos_services.h"
#include "convert/storage/keyed_file/keyed_file_names.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

// The slots of one file, opened as the engine opens it when its index file is there (so that a
// file that would need a rebuild is refused), else checked as a data file alone (a data set left
// as its data files); the slots themselves are read from the data file in large blocks.
class SlotReader {
 public:
  ~SlotReader() {
    if (block_ != nullptr) KfClose(block_);
  }
  bool Open(const std::string& name, std::string& error) {
    if (!FileExists(KfFileName(name, "IDX")) && FileExists(KfFileName(name, "DAT"))) {
      DataFileReader data;
      if (!data.Open(name)) {
        error = name + ".DAT does not open: DOS error " + std::to_string(data.error());
        return false;
      }
      allocated_ = data.allocated();
    } else {
      KfOpen(block_, name, true, true, false, false);
      if (!KfOk()) {
        error = name + " " + OpenFailureText(name, KfErrorCode());
        return false;
      }
      allocated_ = KfAllocatedRecords(block_);
    }
    if (!file_.Open(KfFileName(name, "DAT"), true)) {
      error = name + ".DAT does not open: error " + std::to_string(KfErrorCode());
      return false;
    }
    file_.CacheReads(kBlockBytes, 2);
    return true;
  }
  std::int32_t allocated() const { return allocated_; }
  keyed::DosFile& file() { return file_; }
  // 0, or the error of the read.
  int Read(std::int32_t number, std::span<std::uint8_t> slot) {
    if (file_.ReadAt(static_cast<std::int64_t>(number) * static_cast<std::int64_t>(slot.size()), slot)) return 0;
    return KfErrorCode() != 0 ? static_cast<int>(KfErrorCode()) : static_cast<int>(kKfShortRead);
  }

 private:
  static constexpr std::size_t kBlockBytes = 1 << 18;
  KfFileBlock block_ = nullptr;
  keyed::DosFile file_;
  std::int32_t allocated_ = 0;
};

// Whether the data file holds nothing past the slots its header counts: a count lowered by
// damage hides the records behind it, and a reader that stops at the count must say so. Slots
// that hold only zeros past the engine's four bytes were never handed out.
bool WholeFileRead(const std::string& name, int file, keyed::DosFile& data, std::int32_t allocated,
                   std::string& error) {
  std::int64_t size = 0;
  if (!data.Size(size)) {
    error = name + ".DAT cannot be measured: error " + std::to_string(KfErrorCode());
    return false;
  }
  const std::int32_t length = FileInfo(file).record_length;
  std::vector<std::uint8_t> slot(static_cast<std::size_t>(length));
  std::int32_t hidden = 0;
  for (std::int64_t at = (static_cast<std::int64_t>(allocated) + 1) * length; at < size; at += length) {
    std::size_t got = 0;
    if (!data.ReadSomeAt(at, slot, got)) break;
    if (std::any_of(slot.begin() + 4, slot.begin() + static_cast<std::ptrdiff_t>(got), [](std::uint8_t b) { return b != 0; })) {
      ++hidden;
    }
  }
  if (hidden == 0) return true;
  error = name + ".DAT holds " + std::to_string(hidden) + " slot(s) past the " + std::to_string(allocated) +
          " records its header counts (a damaged header); they are not in the output. kirvadb rebuild --force "
          "takes them back into the data set";
  return false;
}

bool VisitFile(const std::string& name, int file, std::optional<int> only, const SlotVisitor& visit,
               std::string& error) {
  SlotReader reader;
  if (!reader.Open(name, error)) return false;
  std::vector<std::uint8_t> slot(FileInfo(file).record_length);
  std::int32_t allocated = reader.allocated();
  for (std::int32_t number = 1; number <= allocated; ++number) {
    if (int code = reader.Read(number, slot); code != 0) {
      error = name + " record " + std::to_string(number) + " cannot be read: error " + std::to_string(code);
      return false;
    }
    if (Get(slot, header::kEngineLink) != 0) continue;
    std::optional<int> type = TypeOfKind(file, Get(slot, header::kKind));
    if (!type || (only && *only != *type)) continue;
    std::size_t length = static_cast<std::size_t>(RecordLength(*type, Get(slot, header::kId)));
    if (length < static_cast<std::size_t>(header::kSize)) length = header::kSize;
    visit(file, number, *type, std::span<const std::uint8_t>(slot).first(length));
  }
  return WholeFileRead(name, file, reader.file(), allocated, error);
}

}  // namespace

bool ForEachRecord(const std::string& path_prefix, std::optional<int> type, const RecordVisitor& visit,
                   std::string& error) {
  return ForEachSlot(
      path_prefix, type,
      [&visit](int file, std::int32_t number, int record_type, std::span<const std::uint8_t> record) {
        nlohmann::ordered_json fields = RecordToJson(record, record_type);
        nlohmann::ordered_json line = nlohmann::ordered_json::object();
        line["type"] = fields["type"];
        line["file"] = "KIRVA_" + std::to_string(file);
        line["record"] = number;
        for (auto& [key, value] : fields.items()) {
          if (key != "type") line[key] = value;
        }
        visit(line);
      },
      error);
}

bool ForEachSlot(const std::string& path_prefix, std::optional<int> type, const SlotVisitor& visit,
                 std::string& error) {
  // A file that fails does not keep the records of the others from being read; the failures are
  // told together at the end.
  bool ok = true;
  error.clear();
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    if (type && TypeInfo(*type).file != file) continue;
    std::string failure;
    if (VisitFile(path_prefix + "KIRVA_" + std::to_string(file), file, type, visit, failure)) continue;
    error += (ok ? "" : "; ") + failure;
    ok = false;
  }
  return ok;
}

bool DumpDataSet(const std::string& path_prefix, std::optional<int> type, std::ostream& out, std::string& error) {
  return ForEachRecord(
      path_prefix, type, [&out](const nlohmann::ordered_json& record) { out << record.dump() << '\n'; }, error);
}

}  // namespace kirva::storage
