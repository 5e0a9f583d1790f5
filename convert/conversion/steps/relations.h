// The relation operations of the conversion steps: relations (type 10, no ID) join two records
// by their IDs, and each (relation type, left ID, right ID) exists at most once. Key 1 orders
// them by (type, left, right), key 2 by (type, right, left); every lookup here walks one of the
// two keys of the open data set. A walk "for" an ID gives the other IDs of the relations of a
// type whose first ID in the key is that ID, in ascending order. Nothing here writes the log.
#pragma once

#include <compare>
#include <cstdint>

#include "convert/storage/data_set/data_set.h"

namespace kirva::conversion {

// Which side of a relation a walk is ordered by first.
enum class RelationKey : int {
  kByLeft = 1,   // key 1: (type, left, right)
  kByRight = 2,  // key 2: (type, right, left)
};

// Two IDs of a relation in the order of the key walked: by left (left, right), by right
// (right, left).
struct RelationPair {
  std::int32_t first = 0;
  std::int32_t second = 0;
  friend bool operator==(const RelationPair&, const RelationPair&) = default;
};

// One stored relation.
struct StoredRelation {
  std::uint16_t type = 0;
  std::int32_t left = 0;
  std::int32_t right = 0;
  friend auto operator<=>(const StoredRelation&, const StoredRelation&) = default;
};

// Whether the relation (type, left, right) is stored.
bool RelationExists(storage::DataSet& data_set, std::uint16_t type, std::int32_t left, std::int32_t right);

// True when the relation exists already; otherwise adds a zero-filled relation with the three
// fields and returns the store's result.
bool AddRelation(storage::DataSet& data_set, std::uint16_t type, std::int32_t left, std::int32_t right);

// Deletes the relation when it is stored and returns the delete's result; true when it is not.
bool RemoveRelation(storage::DataSet& data_set, std::uint16_t type, std::int32_t left, std::int32_t right);

// The first relation of the type in the key; false when the type has none.
bool FirstRelationOfType(storage::DataSet& data_set, std::uint16_t type, RelationKey key, RelationPair& pair);
// The relation of the same type after `pair` (in/out) in the key; false at the end of the type.
bool NextRelationOfType(storage::DataSet& data_set, std::uint16_t type, RelationKey key, RelationPair& pair);

// Every relation of every type in key-1 order: the first one, and the one after `relation`
// (in/out). False when there is none.
bool FirstRelation(storage::DataSet& data_set, StoredRelation& relation);
bool NextRelation(storage::DataSet& data_set, StoredRelation& relation);

// The first relation of the type whose first ID in the key is `id`: its other ID. False when
// there is none.
bool FirstRelationFor(storage::DataSet& data_set, std::uint16_t type, std::int32_t id, RelationKey key,
                      std::int32_t& other);
// The next such relation after the other ID `other` (in/out); false when there is none.
bool NextRelationFor(storage::DataSet& data_set, std::uint16_t type, std::int32_t id, RelationKey key,
                     std::int32_t& other);

}  // namespace kirva::conversion
