// A generator of realistic version-2 data sets for demonstrations, tests and benchmarks:
// members in households with addresses and notes, groups with their members, meetings with
// attendance, funds, contributions with fund lines and payments, deposits that gather each
// Sunday's contributions, pledges, fund postings, and the relations a converted data set keeps
// (groups to their members, spouses). The same seed and size give the same data set. Records go
// through the data-set layer, which must be open.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "convert/storage/data_set/data_set.h"

namespace kirva::storage {

struct SampleOptions {
  std::uint32_t seed = 1;
  int members = 300;            // persons; households and addresses come on top
  int sundays = 26;             // weeks of giving, every other Sunday of a year
  std::int32_t first_sunday = 0;  // day number of the first Sunday; 0 = 3 January 1993
};

struct SampleSummary {
  std::array<int, kRecordTypeCount> stored{};  // records stored, by type code
  bool ok = true;                              // false when a store failed (then it stopped)
};

SampleSummary GenerateSampleDataSet(DataSet& data_set, const SampleOptions& options);

// The generator's random numbers: xorshift32, the same sequence on every platform.
class SampleRandom {
 public:
  explicit SampleRandom(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  std::uint32_t Next();
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::uint32_t state_;
};

// A contribution of `member_id` on `date` with one to three fund lines drawn from `funds`, its
// payments and total, built into `record` (zero-filled first).
void BuildSampleContribution(RecordBytes record, SampleRandom& random, std::int32_t member_id,
                             std::string_view last_name, std::int32_t date, std::span<const std::int32_t> funds,
                             std::int32_t today);

}  // namespace kirva::storage
