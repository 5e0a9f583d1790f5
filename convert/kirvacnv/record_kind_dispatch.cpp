/*
 * Builds a closure that searches the table in order, so the first entry of a kind wins and its
 * converter's answer is passed on.
 */
#include "convert/kirvacnv/record_kind_dispatch.h"

namespace kirva::conversion {

RecordConverter DispatchByKind(ConversionRun& run, std::span<const KindConverter> table) {
  return [&run, table](std::span<const std::uint8_t> record) {
    if (record.size() <= kKindOffset) return false;
    for (const KindConverter& entry : table) {
      if (entry.kind == record[kKindOffset]) return entry.convert(run, record);
    }
    return false;
  };
}

}  // namespace kirva::conversion
