/*
 * Stores, removes and walks relations directly on the keys of the data set. The walks read IDs out
 * of the key entries and never load a record; FindInPrefix does the searching for those limited to
 * a type or an ID. A walk's position is just the values the caller passes back, so each step
 * searches afresh above the last key.
 */
#include "convert/conversion/steps/relations.h"

#include <array>
#include <limits>
#include <string>

#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

using storage::DataSet;
using storage::kRelation;
using storage::RelationKeyOf;

// The lowest 32-bit value, so that a search at or above it also meets negative IDs.
constexpr std::int32_t kLowestId = std::numeric_limits<std::int32_t>::min();
constexpr std::size_t kTypeBytes = 2;
// A key has 10 bytes: type in 0 to 1, first ID in 2 to 5, second ID in 6 to 9.
constexpr std::size_t kFirstIdBytes = kTypeBytes + 4;

std::int32_t IdAt(const std::string& key, std::size_t offset) {
  return storage::IdFromKey(key.substr(offset, 4));
}

bool SamePrefix(const std::string& key, const std::string& wanted, std::size_t length) {
  return key.size() >= length + 4 && key.compare(0, length, wanted, 0, length) == 0;
}

int KeyNumber(RelationKey key) { return static_cast<int>(key); }

bool DecodeKeyOne(const std::string& key, StoredRelation& relation) {
  if (key.size() != kFirstIdBytes + 4) return false;
  // The type has its high byte first: bytes 1 and 2 give 258.
  relation.type = static_cast<std::uint16_t>((static_cast<std::uint8_t>(key[0]) << 8) | static_cast<std::uint8_t>(key[1]));
  relation.left = IdAt(key, kTypeBytes);
  relation.right = IdAt(key, kFirstIdBytes);
  return true;
}

// The first entry at or above (`above` false) or above (`above` true) the key, when it begins
// with the first `prefix` bytes of the key searched for.
bool FindInPrefix(DataSet& data_set, RelationKey key, std::string searched, std::size_t prefix, bool above,
                  RelationPair& pair) {
  // The search replaces `searched` with the key it found, so the wanted prefix needs its own copy.
  const std::string wanted = searched;
  std::int32_t record_number = 0;
  bool found = above ? data_set.DsFindAbove(kRelation, KeyNumber(key), searched, record_number)
                     : data_set.DsFindAtLeast(kRelation, KeyNumber(key), searched, record_number);
  // A search runs on past the end of a type: looking for 102 when it has no entries may find one
  // of 103. The prefix check turns that into false and leaves `pair` as it was.
  if (!found || !SamePrefix(searched, wanted, prefix)) return false;
  pair.first = IdAt(searched, kTypeBytes);
  pair.second = IdAt(searched, kFirstIdBytes);
  return true;
}

}  // namespace

bool RelationExists(DataSet& data_set, std::uint16_t type, std::int32_t left, std::int32_t right) {
  return data_set.DsHasKey(kRelation, KeyNumber(RelationKey::kByLeft), RelationKeyOf(type, left, right), 0);
}

bool AddRelation(DataSet& data_set, std::uint16_t type, std::int32_t left, std::int32_t right) {
  if (RelationExists(data_set, type, left, right)) return true;
  std::array<std::uint8_t, storage::kRecordBufferSize> record{};
  // The buffer is sized for records in general; the span limits it to the length of a relation.
  std::span<std::uint8_t> bytes(record.data(), static_cast<std::size_t>(storage::TypeInfo(kRelation).length));
  Set(bytes, storage::relation::kRelationType, type);
  Set(bytes, storage::relation::kLeftId, left);
  Set(bytes, storage::relation::kRightId, right);
  return data_set.DsStoreAt(bytes, kRelation, 0);
}

bool RemoveRelation(DataSet& data_set, std::uint16_t type, std::int32_t left, std::int32_t right) {
  std::int32_t record_number = 0;
  if (!data_set.DsFindExact(kRelation, KeyNumber(RelationKey::kByLeft), RelationKeyOf(type, left, right),
                            record_number)) {
    return true;
  }
  std::array<std::uint8_t, storage::kRecordBufferSize> record{};
  std::span<std::uint8_t> bytes(record.data(), static_cast<std::size_t>(storage::TypeInfo(kRelation).length));
  // The delete is given the record's bytes, so they are read first. Unlike a relation that is not
  // stored, one that cannot be read is a failure.
  if (!data_set.DsReadAt(bytes, kRelation, record_number)) return false;
  return data_set.DsDelete(bytes, kRelation, record_number);
}

bool FirstRelation(DataSet& data_set, StoredRelation& relation) {
  std::string key;
  std::int32_t record_number = 0;
  return data_set.DsFirst(kRelation, KeyNumber(RelationKey::kByLeft), key, record_number) &&
         DecodeKeyOne(key, relation);
}

bool NextRelation(DataSet& data_set, StoredRelation& relation) {
  // The search key is rebuilt from the values, so the walk goes on even if the caller has removed
  // this relation meanwhile.
  std::string key = RelationKeyOf(relation.type, relation.left, relation.right);
  std::int32_t record_number = 0;
  return data_set.DsFindAbove(kRelation, KeyNumber(RelationKey::kByLeft), key, record_number) &&
         DecodeKeyOne(key, relation);
}

bool FirstRelationOfType(DataSet& data_set, std::uint16_t type, RelationKey key, RelationPair& pair) {
  return FindInPrefix(data_set, key, RelationKeyOf(type, kLowestId, kLowestId), kTypeBytes, false, pair);
}

bool NextRelationOfType(DataSet& data_set, std::uint16_t type, RelationKey key, RelationPair& pair) {
  // `pair` is already in the order of the key, right ID first for kByRight, so it must come from a
  // walk of the same key.
  return FindInPrefix(data_set, key, RelationKeyOf(type, pair.first, pair.second), kTypeBytes, true, pair);
}

bool FirstRelationFor(DataSet& data_set, std::uint16_t type, std::int32_t id, RelationKey key,
                      std::int32_t& other) {
  RelationPair pair;
  // The prefix covers type and ID, so the walk ends where the ID changes. With (103, 7, 20), (103,
  // 7, 35) and (103, 8, 1), walking ID 7 by left gives 20, then 35, then false.
  if (!FindInPrefix(data_set, key, RelationKeyOf(type, id, kLowestId), kFirstIdBytes, false, pair)) return false;
  other = pair.second;
  return true;
}

bool NextRelationFor(DataSet& data_set, std::uint16_t type, std::int32_t id, RelationKey key,
                     std::int32_t& other) {
  RelationPair pair;
  // When the walk ends, `other` keeps the last ID found.
  if (!FindInPrefix(data_set, key, RelationKeyOf(type, id, other), kFirstIdBytes, true, pair)) return false;
  other = pair.second;
  return true;
}

}  // namespace kirva::conversion
