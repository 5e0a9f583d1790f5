#include "convert/conversion/steps/renumbering.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "convert/conversion/steps/pledge_value.h"
#include "convert/conversion/steps/record_description.h"
#include "convert/conversion/steps/relation_types.h"
#include "convert/conversion/steps/relations.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

using storage::Get;
using storage::LongField;
using storage::Nth;
using storage::Set;
using storage::TemporaryIndex;

constexpr std::int32_t kLowestId = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighestIdValue = std::numeric_limits<std::int32_t>::max();
// No new ID is handed out beyond this value.
constexpr std::int32_t kHighestNewId = 2147483645;
// Record types 0 to 9 are renumbered; relations (10) only have their IDs translated.
constexpr int kLastRenumberedType = 9;

// One entry of the ID table: (record type, old ID, new ID).
struct TableEntry {
  std::uint8_t type = 0;
  std::int32_t old_id = 0;
  std::int32_t new_id = 0;
};

// The first entry at or above (type, old ID); any type.
bool EntryAtLeast(TemporaryIndex& table, std::uint8_t type, std::int32_t old_id, TableEntry& entry) {
  std::uint8_t found_type = type;
  std::int32_t first = old_id;
  std::int32_t second = kLowestId;
  if (!table.TmNextAtLeast(found_type, first, second)) return false;
  entry = {found_type, first, second};
  return true;
}

// The entry after `entry` (in/out), of any type.
bool EntryAfter(TemporaryIndex& table, TableEntry& entry) {
  if (entry.old_id < kHighestIdValue) return EntryAtLeast(table, entry.type, entry.old_id + 1, entry);
  if (entry.type == std::numeric_limits<std::uint8_t>::max()) return false;
  return EntryAtLeast(table, static_cast<std::uint8_t>(entry.type + 1), kLowestId, entry);
}

bool TypeEntryAtLeast(TemporaryIndex& table, int type, std::int32_t old_id, TableEntry& entry) {
  return EntryAtLeast(table, static_cast<std::uint8_t>(type), old_id, entry) && entry.type == type;
}
bool TypeEntryAfter(TemporaryIndex& table, TableEntry& entry) {
  const std::uint8_t type = entry.type;
  return EntryAfter(table, entry) && entry.type == type;
}

// --- Building the temporary index: the new ID of every entry. ---

class TypeMapper {
 public:
  TypeMapper(ConversionRun& run, int type)
      : run_(run), table_(*run.id_table), type_(static_cast<std::uint8_t>(type)),
        converted_(run.counters[type].converted), counter_(run.counters[type].renumbered) {}

  // False when the table failed.
  bool Map() { return KeepIdsInRange() && MoveOthers() && Complete(); }

 private:
  bool InRange(std::int32_t id) const { return id >= 1 && id <= converted_; }

  // The IDs that lie in 1..L keep their values, which are marked as taken.
  bool KeepIdsInRange() {
    TableEntry entry;
    for (bool more = TypeEntryAtLeast(table_, type_, 0, entry); more && entry.old_id <= converted_;
         more = TypeEntryAfter(table_, entry)) {
      if (!InRange(entry.old_id)) continue;
      run_.progress.Tick();
      if (!table_.TmSetMapping(type_, entry.old_id, entry.old_id) || !table_.TmMark(entry.old_id)) return false;
      any_marked_ = true;
      highest_kept_ = entry.old_id;
    }
    return true;
  }

  // The others take the free values from 1 on, in the order of their old IDs.
  bool MoveOthers() {
    TableEntry entry;
    for (bool more = TypeEntryAtLeast(table_, type_, kLowestId, entry); more; more = TypeEntryAfter(table_, entry)) {
      if (InRange(entry.old_id)) continue;
      run_.progress.Tick();
      if (!table_.TmSetMapping(type_, entry.old_id, NextNewId())) return false;
    }
    return true;
  }

  // 0 once the counter has reached the highest new ID.
  std::int32_t NextNewId() {
    do {
      if (counter_ >= kHighestNewId) return 0;
      ++counter_;
    } while (any_marked_ && table_.TmIsMarked(counter_));
    return counter_;
  }

  // The counter ends at the highest ID of the type. (The kept IDs are mapped to themselves
  // already; values between them that no record holds get no entry.)
  bool Complete() {
    if (any_marked_) counter_ = std::max(counter_, highest_kept_);
    return table_.TmClearMarks();
  }

  ConversionRun& run_;
  TemporaryIndex& table_;
  const std::uint8_t type_;
  const std::int32_t converted_;
  std::int32_t& counter_;
  bool any_marked_ = false;
  std::int32_t highest_kept_ = 0;
};

bool BuildTemporaryIndex(ConversionRun& run) {
  run.progress.BeginInlineStep("Building temporary index: ");
  for (int type = 0; type <= kLastRenumberedType; ++type) {
    if (!TypeMapper(run, type).Map()) return false;
  }
  run.progress.EndStepSuccessful();
  return true;
}

// --- Modifying relations: each relation translated to the new IDs. ---

// Relation types above this are not examined (they join no records of their own).
constexpr std::uint16_t kHighestExaminedRelationType = 255;

// A deque, which grows without copying what it holds: the relations are the largest thing the
// renumbering keeps, and a vector's growth would hold them twice for a moment.
std::deque<StoredRelation> AllRelations(storage::DataSet& data_set) {
  std::deque<StoredRelation> relations;
  StoredRelation relation;
  for (bool more = FirstRelation(data_set, relation); more && relation.type <= kHighestExaminedRelationType;
       more = NextRelation(data_set, relation)) {
    relations.push_back(relation);
  }
  return relations;
}

// The relations added while relations are renumbered. Asked about in rising order (the walk
// comes in key order, which is the order of (type, left, right)), they wait in a heap, least on
// top, and those below the relation asked about are let go, since no later question can be
// about them: each costs a push and a pop, and only those not yet passed are held. Asked about
// in any other order, a set holds them all.
class AddedRelations {
 public:
  explicit AddedRelations(bool asked_in_rising_order) : rising_(asked_in_rising_order) {}

  bool contains(const StoredRelation& relation) {
    if (!rising_) return every_.contains(relation);
    while (!waiting_.empty() && waiting_.front() < relation) {
      std::pop_heap(waiting_.begin(), waiting_.end(), std::greater<>());
      waiting_.pop_back();
    }
    return !waiting_.empty() && waiting_.front() == relation;
  }
  void insert(const StoredRelation& relation) {
    if (!rising_) {
      every_.insert(relation);
      return;
    }
    waiting_.push_back(relation);
    std::push_heap(waiting_.begin(), waiting_.end(), std::greater<>());
  }

 private:
  const bool rising_;
  std::vector<StoredRelation> waiting_;
  std::set<StoredRelation> every_;
};

class RelationTranslator {
 public:
  RelationTranslator(ConversionRun& run, bool asked_in_rising_order)
      : run_(run), table_(*run.id_table), added_(asked_in_rising_order) {}

  void Translate(const StoredRelation& relation) {
    const std::optional<RelationTypeInfo> info = FindRelationType(relation.type);
    // A type whose record types are not known is kept as it is.
    if (!info) return;
    const std::string name(info->name);
    StoredRelation moved = relation;
    const bool left_found = table_.TmTranslate(static_cast<std::uint8_t>(info->left_type), moved.left);
    if (!left_found) run_.log.WriteLine("Could not find Valid left ID in " + name + " - Not Critical");
    bool right_found = true;
    if (info->right_type < kNotRenumberedType) {
      right_found = left_found && table_.TmTranslate(static_cast<std::uint8_t>(info->right_type), moved.right);
      if (!right_found) run_.log.WriteLine("Could not find Valid right ID in " + name + " - Not Critical");
    }
    const bool found = left_found && right_found;
    if (found && moved == relation) return;
    // A relation that an earlier one was moved onto stands for that one now.
    if (!added_.contains(relation)) RemoveRelation(run_.data_set, relation.type, relation.left, relation.right);
    if (!found) return;
    if (AddRelation(run_.data_set, moved.type, moved.left, moved.right)) {
      added_.insert(moved);
    } else {
      run_.log.WriteLine("Adding " + name + " relation " + "failed - NOT Critical");
    }
  }

 private:
  ConversionRun& run_;
  TemporaryIndex& table_;
  AddedRelations added_;
};

void ModifyRelations(ConversionRun& run) {
  run.progress.BeginInlineStep("Modifying relations: ");
  TypeCounters& counters = run.counters[storage::kRelation];
  // Taken before the first change, so that each relation is examined once and those added
  // here are not examined again.
  const std::deque<StoredRelation> relations = AllRelations(run.data_set);
  RelationTranslator translator(run, std::is_sorted(relations.begin(), relations.end()));
  for (const StoredRelation& relation : relations) {
    run.progress.set_counter(counters.corrected);
    run.progress.Tick();
    counters.corrected = run.progress.counter();
    translator.Translate(relation);
  }
  run.progress.EndStepSuccessful();
}

// --- Correcting links: every record of the table with its new ID and translated links. ---

// The links of a record: where they are and the record type they point to.
struct Link {
  LongField field;
  int type;
};

template <typename Count>
int Clamped(Count count, int most) { return std::min(static_cast<int>(count), most); }

std::vector<Link> LinksOf(storage::ConstRecordBytes record, int type) {
  std::vector<Link> links;
  switch (type) {
    case storage::kMeeting: links.push_back({storage::meeting::kGroupId, storage::kGroup}); break;
    case storage::kContribution: {
      namespace c = storage::contribution;
      links.push_back({c::kMemberId, storage::kMember});
      const int lines = Clamped(Get(record, c::kFundLineCount), c::kMaxFundLines);
      for (int i = 0; i < lines; ++i) links.push_back({Nth(c::kFundLineFundId, i, c::kFundLineStride), storage::kFund});
      break;
    }
    case storage::kDeposit: {
      namespace d = storage::deposit;
      const int funds = Clamped(Get(record, d::kFundCount), d::kMaxFunds);
      for (int i = 0; i < funds; ++i) links.push_back({Nth(d::kFundId, i, d::kFundStride), storage::kFund});
      break;
    }
    case storage::kPledge: {
      namespace p = storage::pledge;
      links.push_back({p::kMemberId, storage::kMember});
      const int funds = Clamped(Get(record, p::kFundCount), p::kMaxFunds);
      for (int i = 0; i < funds; ++i) {
        if (ReadPledgeEntry(record, i).InUse()) links.push_back({p::FundField(storage::pledge_fund::kFundId, i), storage::kFund});
      }
      break;
    }
    case storage::kFundPosting:
      if (Get(record, storage::fund_posting::kMemberId) != 0) {
        links.push_back({storage::fund_posting::kMemberId, storage::kMember});
      }
      links.push_back({storage::fund_posting::kFundId, storage::kFund});
      break;
    case storage::kAttendance:
      links.push_back({storage::attendance::kMemberId, storage::kMember});
      links.push_back({storage::attendance::kGroupId, storage::kGroup});
      links.push_back({storage::attendance::kMeetingId, storage::kMeeting});
      break;
    default: break;
  }
  return links;
}

// Translates every link; a link that is not in the table keeps its value. False when one was not.
bool TranslateLinks(TemporaryIndex& table, storage::RecordBytes record, int type) {
  bool all_found = true;
  for (const Link& link : LinksOf(record, type)) {
    std::int32_t id = Get(record, link.field);
    if (table.TmTranslate(static_cast<std::uint8_t>(link.type), id)) {
      Set(record, link.field, id);
    } else {
      all_found = false;
    }
  }
  return all_found;
}

std::string TypeName(int type) { return std::string(storage::TypeInfo(type).name); }

// False when a record of the table cannot be read, which ends the step.
bool CorrectRecord(ConversionRun& run, const TableEntry& entry) {
  const int type = entry.type;
  std::array<std::uint8_t, storage::kRecordBufferSize> buffer{};
  std::span<std::uint8_t> record(buffer.data(),
                                 static_cast<std::size_t>(storage::RecordLength(type, entry.old_id)));
  std::int32_t record_number = 0;
  if (!storage::IsRecordType(type) ||
      !run.data_set.DsFindExact(type, 1, storage::IdKey(entry.old_id), record_number) ||
      !run.data_set.DsReadAt(record, type, record_number)) {
    return false;
  }
  Set(record, storage::header::kId, entry.new_id);
  if (!TranslateLinks(*run.id_table, record, type)) {
    run.log.WriteLine("Failed finding internal link within " + TypeName(type) + " record:");
    run.log.WriteLine(DescribeRecord(record, type));
    run.log.WriteLine("");
  }
  if (run.data_set.DsStoreAt(record, type, record_number)) {
    if (type < kCountedTypes) ++run.counters[type].corrected;
  } else {
    run.log.WriteLine("Modifying " + TypeName(type) + " record");
    run.log.WriteLine(DescribeRecord(record, type));
    run.log.WriteLine("failed - Critical");
    run.log.WriteLine("");
    run.log.WriteLine("Modify record failed");
  }
  return true;
}

// False when the step ended early.
bool CorrectLinks(ConversionRun& run) {
  TemporaryIndex& table = *run.id_table;
  int previous_type = -1;
  TableEntry entry;
  for (bool more = EntryAtLeast(table, 0, kLowestId, entry); more; more = EntryAfter(table, entry)) {
    if (entry.type != previous_type) {
      if (previous_type >= 0) run.progress.EndStepSuccessful();
      run.progress.BeginInlineStep("Correcting links for: " + TypeName(entry.type) + " records.");
      previous_type = entry.type;
    }
    run.progress.Tick();
    if (!CorrectRecord(run, entry)) return false;
  }
  if (previous_type >= 0) run.progress.EndStepSuccessful();
  return true;
}

}  // namespace

void WriteRenumberingReport(ConversionRun& run) {
  bool any_line = false;
  for (int type = 0; type < kCountedTypes; ++type) {
    const TypeCounters& counters = run.counters[static_cast<std::size_t>(type)];
    if (counters.corrected >= counters.converted) continue;
    run.log.WriteLine(std::to_string(counters.converted - counters.corrected) + " " + TypeName(type) +
                      " record(s) did not have their links corrected.");
    any_line = true;
  }
  if (!any_line) return;
  const std::string stars(60, '*');
  for (std::string_view line :
       {std::string_view(stars), std::string_view(stars),
        std::string_view("The renumbering of internal links is not complete."),
        std::string_view("We recommend that you restore from backup to version one data"),
        std::string_view("and repeat this process one more time."),
        std::string_view("If minimal data is missing, you may wish to re-enter the data"),
        std::string_view("instead of redoing this process."), std::string_view(stars), std::string_view(stars)}) {
    run.log.WriteLine(line);
  }
}

void RenumberIdsAndLinks(ConversionRun& run) {
  if (run.id_table == nullptr) return;
  if (BuildTemporaryIndex(run)) {
    ModifyRelations(run);
    if (!CorrectLinks(run)) run.progress.EndStep("");
  } else {
    run.progress.EndStep("");
  }
  // Also after a pass that ended early: the log then tells which records kept their old links.
  WriteRenumberingReport(run);
}

}  // namespace kirva::conversion
