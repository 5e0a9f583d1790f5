/*
 * Wraps a kind table in a closure that runs the first entry matching the record's kind byte, then
 * judges the outcome by comparing the run's counter and log length before and after the call.
 */
#include "convert/kirvacnv/record_kind_dispatch.h"

namespace kirva::conversion {

RecordConverter DispatchByKind(ConversionRun& run, std::span<const KindConverter> table, ConversionSummary& summary) {
  return [&run, table, &summary](std::span<const std::uint8_t> record) {
    if (record.size() > kKindOffset) {
      for (const KindConverter& entry : table) {
        if (entry.kind != record[kKindOffset]) continue;
        SummaryCounts& counts = summary[entry.row];
        ++counts.read;
        // Held by reference, so the later comparison sees what the converter added.
        const std::int32_t& converted = run.counters[kSummaryRowTypes[static_cast<std::size_t>(entry.row)]].converted;
        const std::int32_t converted_before = converted;
        const std::int32_t lines_before = run.log.lines();
        const bool taken = entry.convert(run, record);
        if (converted != converted_before) {
          ++counts.stored;
        } else if (run.log.lines() != lines_before) {
          ++counts.not_converted;
        }
        // A record that moved neither figure stays counted only as read.
        return taken;
      }
    }
    ++summary.other_kinds;
    return false;
  };
}

}  // namespace kirva::conversion
