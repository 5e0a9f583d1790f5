#include "convert/conversion/steps/first_relations.h"

#include <algorithm>

namespace kirva::conversion {

FirstRelations::FirstRelations(storage::DataSet& data_set, std::uint16_t type, RelationKey key) {
  RelationPair pair;
  // The relations of one first ID follow each other in the key: the first of them is kept.
  for (bool more = FirstRelationOfType(data_set, type, key, pair); more;
       more = NextRelationOfType(data_set, type, key, pair)) {
    if (firsts_.empty() || firsts_.back().first != pair.first) firsts_.push_back(pair);
  }
  std::stable_sort(firsts_.begin(), firsts_.end(),
                   [](const RelationPair& a, const RelationPair& b) { return a.first < b.first; });
}

bool FirstRelations::For(std::int32_t id, std::int32_t& other) const {
  auto found = std::lower_bound(firsts_.begin(), firsts_.end(), id,
                                [](const RelationPair& pair, std::int32_t wanted) { return pair.first < wanted; });
  if (found == firsts_.end() || found->first != id) return false;
  other = found->second;
  return true;
}

}  // namespace kirva::conversion
