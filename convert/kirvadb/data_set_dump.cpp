#include "convert/kirvadb/data_set_dump.h"

#include <vector>

#include "convert/kirvadb/data_set_check.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/kirvadb/record_json.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

bool VisitFile(const std::string& name, int file, std::optional<int> only, const RecordVisitor& visit,
               std::string& error) {
  KfFileBlock block = nullptr;
  KfOpen(block, name, true, true, false, false);
  if (!KfOk()) {
    error = name + " " + OpenFailureText(name, KfErrorCode());
    return false;
  }
  std::vector<std::uint8_t> slot(FileInfo(file).record_length);
  std::int32_t allocated = KfAllocatedRecords(block);
  bool ok = true;
  for (std::int32_t number = 1; number <= allocated && ok; ++number) {
    KfReadRecord(block, number, slot);
    if (!KfOk()) {
      error = name + " record " + std::to_string(number) + " cannot be read: error " + std::to_string(KfErrorCode());
      ok = false;
      break;
    }
    if (Get(slot, header::kEngineLink) != 0) continue;
    std::optional<int> type = TypeOfKind(file, Get(slot, header::kKind));
    if (!type || (only && *only != *type)) continue;
    std::size_t length = static_cast<std::size_t>(RecordLength(*type, Get(slot, header::kId)));
    if (length < static_cast<std::size_t>(header::kSize)) length = header::kSize;
    nlohmann::ordered_json fields = RecordToJson(std::span<const std::uint8_t>(slot).first(length), *type);
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["type"] = fields["type"];
    line["file"] = "KIRVA_" + std::to_string(file);
    line["record"] = number;
    for (auto& [key, value] : fields.items()) {
      if (key != "type") line[key] = value;
    }
    visit(line);
  }
  KfClose(block);
  return ok;
}

}  // namespace

bool ForEachRecord(const std::string& path_prefix, std::optional<int> type, const RecordVisitor& visit,
                   std::string& error) {
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    if (type && TypeInfo(*type).file != file) continue;
    if (!VisitFile(path_prefix + "KIRVA_" + std::to_string(file), file, type, visit, error)) return false;
  }
  return true;
}

bool DumpDataSet(const std::string& path_prefix, std::optional<int> type, std::ostream& out, std::string& error) {
  return ForEachRecord(
      path_prefix, type, [&out](const nlohmann::ordered_json& record) { out << record.dump() << '\n'; }, error);
}

}  // namespace kirva::storage
