#include "convert/conversion/steps/pledge_split_step.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <string>

#include "convert/conversion/steps/pledge_overflow.h"
#include "convert/storage/data_set/data_set.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"

namespace kirva::conversion {
namespace {

namespace pledge = storage::pledge;
namespace entry = storage::pledge_fund;
using storage::Get;
using storage::Set;

// The first ID above `first_id` that no pledge has; after the highest ID the search goes on at 1,
// and 0, which is no ID (a store gives such a record the next counted one), is passed over.
// One descent finds the first pledge ID above the candidate's predecessor, and the walk along key 1
// goes on only while the IDs met are the candidates themselves, so that a run of taken IDs costs
// a step each and no search of its own.
std::int32_t FreePledgeIdAbove(storage::DataSet& data_set, std::int32_t first_id) {
  const storage::RecordTypeInfo& info = storage::TypeInfo(storage::kPledge);
  KfFileBlock block = data_set.file_block(info.file);
  const int index = info.keys[0].index_number;
  std::int32_t after = first_id >= storage::kHighestId ? 0 : first_id;
  for (;;) {
    std::int32_t candidate = after == -1 ? 1 : after + 1;
    std::string key = storage::IdKey(after);
    std::int32_t record_number = 0;
    KfFindAbove(block, index, record_number, key);
    while (KfOk() && key == storage::IdKey(candidate)) {
      if (candidate >= storage::kHighestId) break;
      candidate = candidate == -1 ? 1 : candidate + 1;
      KfStepForward(block, index, record_number, key);
    }
    if (!KfOk() || key != storage::IdKey(candidate)) return candidate;
    after = 0;  // the highest ID is taken: on at 1
  }
}

// Free pledge IDs for the second pledges, one after another. Pledges are only added while they
// are sought, so a run of IDs once found taken stays taken: each search starts beyond the runs
// found before it, instead of walking again the pledges above its first pledge (which, with IDs
// handed out densely, would be every pledge after it).
class FreePledgeIds {
 public:
  explicit FreePledgeIds(storage::DataSet& data_set) : data_set_(data_set) {}

  std::int32_t Above(std::int32_t first_id) {
    if (first_id >= storage::kHighestId) return FreePledgeIdAbove(data_set_, first_id);
    std::int32_t after = first_id;
    // Runs may meet end to end: follow them to the last.
    for (auto run = Containing(after + 1); run != taken_.end(); run = Containing(after + 1)) after = run->second;
    const std::int32_t found = FreePledgeIdAbove(data_set_, after);
    if (found > first_id && found < storage::kHighestId) last_run_ = {first_id + 1, found};
    return found;
  }

  // The ID that Above gave last is now taken (or not, when its store failed).
  void Stored(bool stored) {
    if (last_run_.first == 0) return;
    const std::int32_t end = stored ? last_run_.second : last_run_.second - 1;
    if (end >= last_run_.first) {
      std::int32_t& known = taken_[last_run_.first];
      known = std::max(known, end);
    }
    last_run_ = {};
  }

 private:
  // The run of known taken IDs that holds `id`, or end.
  std::map<std::int32_t, std::int32_t>::const_iterator Containing(std::int32_t id) const {
    auto run = taken_.upper_bound(id);
    if (run == taken_.begin()) return taken_.end();
    --run;
    return run->second >= id ? run : taken_.end();
  }

  storage::DataSet& data_set_;
  std::map<std::int32_t, std::int32_t> taken_;  // first ID -> last ID of a run known to be taken
  std::pair<std::int32_t, std::int32_t> last_run_{};  // {0, 0}: none waiting
};

// Record `index` of the overflow file; a read past its end leaves it zero.
pledge_overflow::Record ReadOverflow(dos::File& file, std::uint32_t index) {
  // Zeroed first, because a pledge ID of 0 is what ends the caller's loop at the end of the file.
  pledge_overflow::Record overflow{};
  (void)dos::ReadFileAt(file.handle(), index * pledge_overflow::kRecordSize, overflow);
  return overflow;
}

void AddSecondPledge(ConversionRun& run, FreePledgeIds& free_ids, const pledge_overflow::Record& overflow) {
  std::array<std::uint8_t, storage::kRecordBufferSize> first{};
  std::int32_t first_id = Get(overflow, pledge_overflow::kPledgeId);
  run.data_set.DsReadById(first, storage::kPledge, first_id);

  std::array<std::uint8_t, storage::kRecordBufferSize> second{};
  storage::StartRecord(second, storage::kPledge, run.conversion_date);
  Set(second, pledge::kMemberId, Get(first, pledge::kMemberId));
  Set(second, pledge::kDate, Get(first, pledge::kDate));
  Set(second, pledge::kLastName, Get(first, pledge::kLastName));
  Set(second, pledge::kEnvelope, Get(first, pledge::kEnvelope));
  std::copy_n(overflow.begin() + pledge_overflow::kEntriesOffset, pledge_overflow::kMaxEntries * entry::kSize,
              second.begin() + pledge::kFundOffset);
  int count = std::min<int>(Get(overflow, pledge_overflow::kCount), pledge_overflow::kMaxEntries);
  Set(second, pledge::kFundCount, static_cast<std::uint8_t>(count));
  Set(second, pledge::kTotal, 0.0);
  Set(second, storage::header::kId, free_ids.Above(first_id));
  const bool stored = run.data_set.DsStore(second, storage::kPledge);
  free_ids.Stored(stored);
  if (stored) CountConverted(run, storage::kPledge, Get(second, storage::header::kId));
}

}  // namespace

void AddSplitPledges(ConversionRun& run) {
  // Without a file of this run's own there is nothing to add (an old file is never read).
  if (!run.pledge_split_open) return;
  run.pledge_split_file.Close();
  run.pledge_split_open = false;
  if (run.pledge_split_file.Open(run.pledge_split_name, dos::kOpenRead) != dos::kOk) return;
  run.pledge_split_open = true;
  FreePledgeIds free_ids(run.data_set);
  for (std::uint32_t n = 0;; ++n) {
    pledge_overflow::Record overflow = ReadOverflow(run.pledge_split_file, n);
    if (Get(overflow, pledge_overflow::kPledgeId) == 0) break;
    AddSecondPledge(run, free_ids, overflow);
  }
  run.pledge_split_file.Close();
  run.pledge_split_open = false;
}

}  // namespace kirva::conversion
