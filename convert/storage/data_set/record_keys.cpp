/*
 * Turns record fields into byte-string index keys whose plain byte order matches numeric order. A
 * key can be built from loose values, for a lookup, or from a whole record; both paths end in the
 * same fixed-width writers, so their bytes agree. BuildFileKey maps an index number of a file to a
 * type and key number, then hands over to BuildTypeKey. No state is kept between calls.
 */
#include "convert/storage/data_set/record_keys.h"

#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

// The S4 and B2 forms written into a key being built: keys are built whole into a small array
// and made a string once (a store builds several keys, and growing a string showed).
void PutS4(char* at, std::int32_t value) {
  // Inverting the sign bit puts negatives first: -1 becomes 7F FF FF FF and 0 becomes 80 00 00 00,
  // so a missing date sorts ahead of day 0.
  std::uint32_t bits = static_cast<std::uint32_t>(value) ^ 0x80000000u;
  at[0] = static_cast<char>(bits >> 24);
  at[1] = static_cast<char>((bits >> 16) & 0xFF);
  at[2] = static_cast<char>((bits >> 8) & 0xFF);
  at[3] = static_cast<char>(bits & 0xFF);
}

void PutB2(char* at, std::uint16_t value) {
  at[0] = static_cast<char>(value >> 8);
  at[1] = static_cast<char>(value & 0xFF);
}

// Three S4 values: member ID, date, ID (a member's contributions or pledges in date order, told
// apart by ID), or member, fund and period start of a fund posting.
std::string ThreeS4Key(std::int32_t first, std::int32_t second, std::int32_t third) {
  char bytes[12];
  PutS4(bytes, first);
  PutS4(bytes + 4, second);
  PutS4(bytes + 8, third);
  // The explicit length matters, since keys usually contain zero bytes that would end a C string
  // early.
  return std::string(bytes, sizeof bytes);
}

std::string MemberDateIdKey(ConstRecordBytes record, LongField member_id, DateField date) {
  return ThreeS4Key(Get(record, member_id), Get(record, date), Get(record, header::kId));
}

std::string RelationKey(ConstRecordBytes record, LongField first, LongField second) {
  return RelationKeyOf(Get(record, relation::kRelationType), Get(record, first), Get(record, second));
}

std::string FundPostingKey(ConstRecordBytes record) {
  return FundPostingKeyOf(Get(record, fund_posting::kMemberId), Get(record, fund_posting::kFundId),
                          Get(record, fund_posting::kPeriodStart));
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
      // The same relation with its sides swapped, so entries of one type sort by right ID first.
      case kRelation: return RelationKey(record, relation::kRightId, relation::kLeftId);
      default: return {};
    }
  }
  return {};
}

}  // namespace

void AppendS4(std::string& key, std::int32_t value) {
  char bytes[4];
  PutS4(bytes, value);
  key.append(bytes, sizeof bytes);
}

void AppendB2(std::string& key, std::uint16_t value) {
  char bytes[2];
  PutB2(bytes, value);
  key.append(bytes, sizeof bytes);
}

std::string IdKey(std::int32_t id) {
  char bytes[4];
  PutS4(bytes, id);
  return std::string(bytes, sizeof bytes);
}

std::string RelationKeyOf(std::uint16_t type, std::int32_t first, std::int32_t second) {
  char bytes[10];
  PutB2(bytes, type);
  PutS4(bytes + 2, first);
  PutS4(bytes + 6, second);
  return std::string(bytes, sizeof bytes);
}

std::string FundPostingKeyOf(std::int32_t member_id, std::int32_t fund_id, std::int32_t period_start) {
  return ThreeS4Key(member_id, fund_id, period_start);
}

std::int32_t IdFromKey(const std::string& key) {
  if (key.size() < 4) return 0;
  std::uint32_t bits = 0;
  // The cast to unsigned stops a byte of 0x80 or more from sign-extending over the bits already
  // gathered.
  for (std::size_t i = key.size() - 4; i < key.size(); ++i) bits = (bits << 8) | static_cast<std::uint8_t>(key[i]);
  return static_cast<std::int32_t>(bits ^ 0x80000000u);
}

std::string BuildTypeKey(ConstRecordBytes record, int type, int key_number) {
  // Must come first: the switch below would give an unknown type code a plain ID key.
  if (!IsRecordType(type)) return {};
  std::string key = BuildKeyUncut(record, type, key_number);
  // The longest key built above has 12 bytes, so this cut takes effect only if a longer form is
  // added.
  if (key.size() > kMaxKeyLength) key.resize(kMaxKeyLength);
  return key;
}

std::string BuildFileKey(ConstRecordBytes record, int file, int index_number) {
  std::optional<int> type = TypeOfKind(file, Get(record, header::kKind));
  // An undeclared file or kind leaves here, before FileInfo indexes its table without a range
  // check.
  if (!type) return {};
  // The kinds before this one hold the file's lower index numbers.
  int first_index = 1;
  const DataSetFileInfo& info = FileInfo(file);
  for (int kind = 1; kind < info.kind_count && info.kind_types[kind - 1] != *type; ++kind) {
    first_index += TypeInfo(info.kind_types[kind - 1]).key_count;
  }
  // For a pledge in file 3, the three kinds before it hold one key each, so first_index is 4:
  // index 5 gives key 2, while indexes 3 and 6 give 0 and 3 and are refused below.
  int key_number = index_number - first_index + 1;
  if (key_number < 1 || key_number > TypeInfo(*type).key_count) return {};
  return BuildTypeKey(record, *type, key_number);
}

}  // namespace kirva::storage
