/*
 * Builds index keys in two layers: BuildTypeKey picks the fields for a record type and key number,
 * and BuildFileKey maps a file's kind byte and engine index to that pair before calling it. The
 * fields are joined with the fixed-width AppendS4 and AppendB2, so joined keys compare field by
 * field from the left. An empty string, not an error, reports that there is no key.
 */
#include "convert/storage/data_set/record_keys.h"

#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

// Member ID, date, ID: a member's contributions or pledges in date order, told apart by ID.
std::string MemberDateIdKey(ConstRecordBytes record, LongField member_id, DateField date) {
  std::string key;
  AppendS4(key, Get(record, member_id));
  AppendS4(key, Get(record, date));
  AppendS4(key, Get(record, header::kId));
  return key;
}

// Key 1 passes left then right and key 2 the reverse, so a relation can be found from either side.
// No record ID is added: two relations with the same type and sides get equal keys.
std::string RelationKey(ConstRecordBytes record, LongField first, LongField second) {
  std::string key;
  AppendB2(key, Get(record, relation::kRelationType));
  AppendS4(key, Get(record, first));
  AppendS4(key, Get(record, second));
  return key;
}

std::string FundPostingKey(ConstRecordBytes record) {
  std::string key;
  AppendS4(key, Get(record, fund_posting::kMemberId));
  AppendS4(key, Get(record, fund_posting::kFundId));
  AppendS4(key, Get(record, fund_posting::kPeriodStart));
  return key;
}

std::string BuildKeyUncut(ConstRecordBytes record, int type, int key_number) {
  if (key_number == 1) {
    switch (type) {
      case kFundPosting: return FundPostingKey(record);
      case kRelation: return RelationKey(record, relation::kLeftId, relation::kRightId);
      case kUnnamed11: return {};
      default: return IdKey(Get(record, header::kId));
    }
  }
  if (key_number == 2) {
    switch (type) {
      case kContribution: return MemberDateIdKey(record, contribution::kMemberId, contribution::kDate);
      case kPledge: return MemberDateIdKey(record, pledge::kMemberId, pledge::kDate);
      case kRelation: return RelationKey(record, relation::kRightId, relation::kLeftId);
      default: return {};
    }
  }
  return {};
}

}  // namespace

// One append of the whole field: a store builds several keys, and byte-wise growth showed.
void AppendS4(std::string& key, std::int32_t value) {
  // 300 becomes 80 00 01 2C and -1 becomes 7F FF FF FF, so negatives sort below zero.
  std::uint32_t bits = static_cast<std::uint32_t>(value) ^ 0x80000000u;
  const char bytes[4] = {static_cast<char>(bits >> 24), static_cast<char>((bits >> 16) & 0xFF),
                         static_cast<char>((bits >> 8) & 0xFF), static_cast<char>(bits & 0xFF)};
  key.append(bytes, sizeof bytes);
}

void AppendB2(std::string& key, std::uint16_t value) {
  const char bytes[2] = {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
  key.append(bytes, sizeof bytes);
}

std::string IdKey(std::int32_t id) {
  std::string key;
  AppendS4(key, id);
  return key;
}

std::int32_t IdFromKey(const std::string& key) {
  if (key.size() < 4) return 0;
  std::uint32_t bits = 0;
  // The cast matters where char is signed: byte FF would widen to FFFFFFFF and wipe the higher
  // bytes already gathered.
  for (std::size_t i = key.size() - 4; i < key.size(); ++i) bits = (bits << 8) | static_cast<std::uint8_t>(key[i]);
  return static_cast<std::int32_t>(bits ^ 0x80000000u);
}

std::string BuildTypeKey(ConstRecordBytes record, int type, int key_number) {
  if (!IsRecordType(type)) return {};
  std::string key = BuildKeyUncut(record, type, key_number);
  if (key.size() > kMaxKeyLength) key.resize(kMaxKeyLength);
  return key;
}

std::string BuildFileKey(ConstRecordBytes record, int file, int index_number) {
  std::optional<int> type = TypeOfKind(file, Get(record, header::kKind));
  if (!type) return {};
  // The kinds before this one hold the file's lower index numbers.
  int first_index = 1;
  const DataSetFileInfo& info = FileInfo(file);
  // The last kind is not compared, as the match can then only be that one. If the kinds before own
  // 1 and 2 keys, first_index ends at 4 and engine index 5 is key 2.
  for (int kind = 1; kind < info.kind_count && info.kind_types[kind - 1] != *type; ++kind) {
    first_index += TypeInfo(info.kind_types[kind - 1]).key_count;
  }
  int key_number = index_number - first_index + 1;
  // An index of an earlier kind gives 0 or less here, one of a later kind more than key_count.
  if (key_number < 1 || key_number > TypeInfo(*type).key_count) return {};
  return BuildTypeKey(record, *type, key_number);
}

}  // namespace kirva::storage
