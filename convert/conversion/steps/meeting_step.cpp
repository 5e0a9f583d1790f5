#include "convert/conversion/steps/meeting_step.h"

#include <array>
#include <limits>
#include <string>

#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {

void ModifyMeetings(ConversionRun& run) {
  using storage::Get;
  using storage::kGroup;
  using storage::kMeeting;
  storage::DataSet& data_set = run.data_set;
  run.progress.BeginInlineStep("Modifying Meeting data into version 2 structures.");
  std::string key = storage::IdKey(std::numeric_limits<std::int32_t>::min());
  std::int32_t record_number = 0;
  if (!data_set.DsFindAtLeast(kMeeting, 1, key, record_number)) {
    run.log.WriteLine("No MEETINGS were found in the data set");
    run.progress.EndStepSuccessful();
    return;
  }
  std::array<std::uint8_t, storage::kRecordBufferSize> meeting_buffer{};
  std::array<std::uint8_t, storage::kRecordBufferSize> group_buffer{};
  std::span<std::uint8_t> meeting(meeting_buffer.data(), static_cast<std::size_t>(storage::TypeInfo(kMeeting).length));
  std::span<std::uint8_t> group(group_buffer.data(), static_cast<std::size_t>(storage::TypeInfo(kGroup).length));
  do {
    run.progress.Tick();
    meeting_buffer.fill(0);
    if (!data_set.DsReadAt(meeting, kMeeting, record_number)) continue;
    group_buffer.fill(0);
    if (data_set.DsReadById(group, kGroup, Get(meeting, storage::meeting::kGroupId))) {
      Set(meeting, storage::meeting::kGroupName, Get(group, storage::group::kName));
    }
    // Written back where it was read: a store by ID would add a meeting whose ID is 0 or less
    // instead of updating it. The walk goes on from the key, which does not change.
    data_set.DsStoreAt(meeting, kMeeting, record_number);
  } while (data_set.DsFindAbove(kMeeting, 1, key, record_number));
  run.progress.EndStepSuccessful();
}

}  // namespace kirva::conversion
