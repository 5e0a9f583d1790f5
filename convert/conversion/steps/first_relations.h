// The first relation of one type for every first ID in a key (what FirstRelationFor answers),
// read in one walk of the key and kept in memory, for a step that asks it for many IDs while no
// relation of that type changes.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/conversion/steps/relations.h"
#include "convert/storage/data_set/data_set.h"

namespace kirva::conversion {

class FirstRelations {
 public:
  FirstRelations(storage::DataSet& data_set, std::uint16_t type, RelationKey key);

  // The other ID of the first relation of the type whose first ID in the key is `id`; false when
  // there is none.
  bool For(std::int32_t id, std::int32_t& other) const;

 private:
  std::vector<RelationPair> firsts_;  // one per first ID, ascending by it
};

}  // namespace kirva::conversion
