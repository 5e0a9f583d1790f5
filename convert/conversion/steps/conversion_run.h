// The state of one conversion run that the driver holds and every conversion step shares: the
// data set, the error log and the screen, the two 800-byte work buffers (the version-1 record
// being converted, the version-2 record being built), the conversion date, the renumbering flag
// and the temporary ID table, the per-type counters of the renumbering report, the overflow file
// of split pledges, and the settings the old-system-data step keeps for the later steps.
// The driver owns the run; steps borrow it for the length of a call.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "convert/conversion/progress/error_log.h"
#include "convert/conversion/progress/progress_display.h"
#include "convert/storage/data_set/data_set.h"
#include "convert/storage/temporary_index/temporary_index.h"
#include "platform/dos/dos_files.h"

namespace kirva::conversion {

inline constexpr std::size_t kWorkBufferSize = 800;
// Record types 0..10 have counters of their own (the report walks 0..10).
inline constexpr int kCountedTypes = 11;

struct TypeCounters {
  std::int32_t converted = 0;    // records stored by the converters
  std::int32_t renumbered = 0;   // the last new ID handed out by the renumbering
  std::int32_t corrected = 0;    // records whose links were corrected
};

// What the old-system-data step leaves for the later steps.
struct KeptSystemData {
  std::string date_pattern = "mm/dd/yyyy";          // the data set's date pattern
  std::array<std::string, 10> user_date_names;       // a name = that user date is in use
  std::array<std::uint8_t, 2> unknown_codes = {0, 0};  // "unknown" code of code list 1 and 2
};

struct ConversionRun {
  ConversionRun(storage::DataSet& data_set, ErrorLog& log, ProgressDisplay& progress)
      : data_set(data_set), log(log), progress(progress) {}

  storage::DataSet& data_set;
  ErrorLog& log;
  ProgressDisplay& progress;

  std::array<std::uint8_t, kWorkBufferSize> version1_buffer{};
  std::array<std::uint8_t, kWorkBufferSize> version2_buffer{};
  std::int32_t conversion_date = -1;  // today, as a day number

  bool renumbering = false;                          // set by the old-system-data step
  std::unique_ptr<storage::TemporaryIndex> id_table;  // only while renumbering
  std::array<TypeCounters, kCountedTypes> counters{};

  // PlgSplit.Rec: the overflow funds of pledges with more than six funds.
  std::string pledge_split_name;
  dos::File pledge_split_file;
  bool pledge_split_open = false;

  KeptSystemData system_data;
};

// The common start of every converter call: false (the record is ignored) when the record's
// first four bytes are not zero; otherwise the version-1 buffer is zero-filled and the progress
// mark turns once.
bool StartConverterCall(ConversionRun& run, std::span<const std::uint8_t> record);

// After a converter stored a record of `type` with `id`: the entry goes into the ID table when
// there is one (a failure is not reported), and the type's converted counter rises by 1.
void CountConverted(ConversionRun& run, int type, std::int32_t id);

}  // namespace kirva::conversion
