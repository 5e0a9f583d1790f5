#include "convert/conversion/steps/pledge_split_step.h"

#include <algorithm>
#include <array>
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

// Record `index` of the overflow file; a read past its end leaves it zero.
pledge_overflow::Record ReadOverflow(dos::File& file, std::uint32_t index) {
  pledge_overflow::Record overflow{};
  (void)dos::ReadFileAt(file.handle(), index * pledge_overflow::kRecordSize, overflow);
  return overflow;
}

void AddSecondPledge(ConversionRun& run, const pledge_overflow::Record& overflow) {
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
  Set(second, storage::header::kId, FreePledgeIdAbove(run.data_set, first_id));
  if (run.data_set.DsStore(second, storage::kPledge)) {
    CountConverted(run, storage::kPledge, Get(second, storage::header::kId));
  }
}

}  // namespace

void AddSplitPledges(ConversionRun& run) {
  // Without a file of this run's own there is nothing to add (an old file is never read).
  if (!run.pledge_split_open) return;
  run.pledge_split_file.Close();
  run.pledge_split_open = false;
  if (run.pledge_split_file.Open(run.pledge_split_name, dos::kOpenRead) != dos::kOk) return;
  run.pledge_split_open = true;
  for (std::uint32_t n = 0;; ++n) {
    pledge_overflow::Record overflow = ReadOverflow(run.pledge_split_file, n);
    if (Get(overflow, pledge_overflow::kPledgeId) == 0) break;
    AddSecondPledge(run, overflow);
  }
  run.pledge_split_file.Close();
  run.pledge_split_open = false;
}

}  // namespace kirva::conversion
