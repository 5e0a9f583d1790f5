// Every live record of a version-2 data set as one JSON object per line, in file order
// (KIRVA_1..KIRVA_4, then record number): its type name, file, record number and decoded
// fields (see record_json.h). The files are opened read-only and never rebuilt; a file whose
// index file is absent is read from its data file alone.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <ostream>
#include <string>

namespace kirva::storage {

// One live record as it lies in its slot: its file (1..4), record number, type and bytes (the
// type's length for its ID, at least the header).
using SlotVisitor = std::function<void(int file, std::int32_t number, int type, std::span<const std::uint8_t> record)>;

// Calls `visit` for every live record (only those of `type` when given), in file order; false
// with `error` set when a file does not open or cannot be read whole (the other files are read
// all the same). The engine must be started.
bool ForEachSlot(const std::string& path_prefix, std::optional<int> type, const SlotVisitor& visit, std::string& error);

// One live record as the dump shows it: type name, file, record number, then its fields.
using RecordVisitor = std::function<void(const nlohmann::ordered_json& record)>;

// Calls `visit` for every live record (only those of `type` when given), in file order; false
// with `error` set when a file does not open or a record cannot be read. The engine must be
// started.
bool ForEachRecord(const std::string& path_prefix, std::optional<int> type, const RecordVisitor& visit,
                   std::string& error);

// Writes the records (only those of `type` when given) to `out`; false with `error` set when a
// file does not open or a record cannot be read. The engine must be started.
bool DumpDataSet(const std::string& path_prefix, std::optional<int> type, std::ostream& out, std::string& error);

}  // namespace kirva::storage
