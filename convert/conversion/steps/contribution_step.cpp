#include "convert/conversion/steps/contribution_step.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion/steps/first_relations.h"
#include "convert/conversion/steps/index_walk.h"
#include "convert/conversion/steps/member_cache.h"
#include "convert/conversion/steps/money_log_texts.h"
#include "convert/conversion/steps/money_rounding.h"
#include "convert/conversion/steps/relation_types.h"
#include "convert/conversion/steps/relations.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace contribution = storage::contribution;
using storage::Get;

// Whether each member could be read and its last name, kept compactly: a set of 50 000 members
// takes about a megabyte.
class MemberNames {
 public:
  bool IsLast(std::int32_t id) const { return !members_.empty() && members_.back().id == id; }
  void Add(std::int32_t id, bool valid, const std::string& last_name) {
    members_.push_back({id, valid, static_cast<std::uint32_t>(text_.size()), static_cast<std::uint16_t>(last_name.size())});
    text_ += last_name;
  }
  // After the last Add: ready for Find.
  void Seal() {
    std::sort(members_.begin(), members_.end(), [](const Member& a, const Member& b) { return a.id < b.id; });
  }
  bool Find(std::int32_t id, bool& valid, std::string& last_name) const {
    auto member = std::lower_bound(members_.begin(), members_.end(), id,
                                   [](const Member& m, std::int32_t wanted) { return m.id < wanted; });
    if (member == members_.end() || member->id != id) return false;
    valid = member->valid;
    last_name.assign(text_, member->name_at, member->name_length);
    return true;
  }

 private:
  struct Member {
    std::int32_t id;
    bool valid;
    std::uint32_t name_at;
    std::uint16_t name_length;
  };
  std::vector<Member> members_;
  std::string text_;
};

std::string ContributionHead(storage::ConstRecordBytes record) {
  return "Contribution with Env#: " + Get(record, contribution::kEnvelope) +
         " dated: " + StepDateText(Get(record, contribution::kDate)) +
         " totaling:" + MoneyText(Get(record, contribution::kTotal));
}

// A line about the contribution, placed by its key 2 among the step's held lines.
void Report(ConversionRun& run, storage::ConstRecordBytes record, std::string_view what) {
  run.log.SetLinePlace(storage::BuildTypeKey(record, storage::kContribution, 2));
  run.log.WriteLine(ContributionHead(record) + std::string(what));
}

void LinkDeposit(ConversionRun& run, const FirstRelations& deposits, storage::RecordBytes record) {
  std::int32_t deposit_id = 0;
  if (!deposits.For(Get(record, storage::header::kId), deposit_id)) return;
  if (run.data_set.DsHasKey(storage::kDeposit, 1, storage::IdKey(deposit_id), 0)) {
    storage::Set(record, contribution::kDepositId, deposit_id);
    return;
  }
  storage::Set(record, contribution::kDepositId, 0);
  Report(run, record, "; is no longer deposited");
}

}  // namespace

// The contributions are reported in the order of key 2 (member, date, ID) but read and stored
// in the order they lie in their file: in key order nearly every record would be in another
// block of a large file. The walk of key 2 meets each member's contributions together, so it
// reads every member once; the log lines are held and written in key order.
void ModifyContributions(ConversionRun& run) {
  run.progress.BeginInlineStep("Modifying Contribution data into version 2 structures.");
  // The step changes no relation: the deposit of every contribution is read once.
  const FirstRelations deposits(run.data_set, kDepositToContribution, RelationKey::kByRight);
  MemberNames names;
  std::vector<std::int32_t> record_numbers;
  {
    MemberCache cache(run.data_set);
    IndexWalk walk(run.data_set, storage::kContribution, 2);
    for (bool more = walk.First(); more; more = walk.Next()) {
      std::int32_t member_id = storage::IdFromKey(walk.key().substr(0, 4));
      if (!names.IsLast(member_id)) {
        bool valid = cache.Fetch(member_id);
        names.Add(member_id, valid, cache.LastName());
      }
      record_numbers.push_back(walk.record_number());
    }
  }
  if (record_numbers.empty()) {
    run.log.WriteLine("No CONTRIBUTIONS were found in the data set");
    run.progress.EndStepSuccessful();
    return;
  }
  names.Seal();
  // Lines of records with equal keys keep the order of their record numbers, as in the index.
  std::sort(record_numbers.begin(), record_numbers.end());
  MemberCache strays(run.data_set);  // a member the key walk did not meet
  std::array<std::uint8_t, storage::kRecordBufferSize> record{};
  run.log.HoldLines();
  for (std::int32_t record_number : record_numbers) {
    run.progress.Tick();
    record.fill(0);
    if (!run.data_set.DsReadAt(record, storage::kContribution, record_number)) continue;
    std::int32_t member_id = Get(record, contribution::kMemberId);
    bool valid = false;
    std::string last_name;
    if (!names.Find(member_id, valid, last_name)) {
      valid = strays.Fetch(member_id);
      last_name = strays.LastName();
    }
    if (!valid) Report(run, record, "; does not have a valid member");
    storage::Set(record, contribution::kLastName, last_name);
    LinkDeposit(run, deposits, record);
    run.data_set.DsStoreAt(record, storage::kContribution, record_number);
  }
  run.log.WriteHeldLines();
  run.progress.EndStepSuccessful();
}

}  // namespace kirva::conversion
