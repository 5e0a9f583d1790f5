#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {

std::optional<int> TypeOfKind(int file, int kind) {
  if (file < 1 || file > kDataSetFileCount) return std::nullopt;
  const DataSetFileInfo& info = FileInfo(file);
  if (kind < 1 || kind > info.kind_count) return std::nullopt;
  return info.kind_types[kind - 1];
}

int DefaultRecordLength(std::int32_t id) {
  // The single values are matched on the low 16 bits of the ID, the range on the whole ID:
  // the main application reads Default records by the same rule.
  if (id >= 11 && id <= 20) return 333;
  switch (static_cast<std::uint16_t>(id)) {
    case 1: return 97;
    case 2: return 257;
    case 3: return 338;
    case 4: return 308;
    case 5: return 519;
    case 6: return 241;
    case 7: return 270;
    case 8: return 275;
    case 10: return 51;
    case 50: return 441;
    case 100: return 152;
    default: return 0;
  }
}

int RecordLength(int type, std::int32_t id) {
  if (!IsRecordType(type)) return 0;
  if (type == kDefault) return DefaultRecordLength(id);
  return TypeInfo(type).length;
}

std::optional<int> TypeByName(std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (int type = 0; type < kRecordTypeCount; ++type) {
    std::string_view candidate = TypeInfo(type).name;
    if (candidate.empty() || candidate.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(candidate[i]) == lower(name[i]);
    if (same) return type;
  }
  return std::nullopt;
}

}  // namespace kirva::storage
