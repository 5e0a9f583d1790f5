#include "convert/conversion/steps/outdated_relations.h"

#include "convert/conversion/steps/relation_types.h"
#include "convert/conversion/steps/relations.h"

namespace kirva::conversion {

void ClearOutdatedRelations(ConversionRun& run) {
  run.progress.BeginInlineStep("Clearing outdated version 1 relations.");
  for (std::uint16_t type : kOutdatedRelationTypes) {
    RelationPair pair;
    // The walk goes on from the removed pair, so a relation that cannot be removed is passed.
    for (bool more = FirstRelationOfType(run.data_set, type, RelationKey::kByLeft, pair); more;
         more = NextRelationOfType(run.data_set, type, RelationKey::kByLeft, pair)) {
      run.progress.Tick();
      RemoveRelation(run.data_set, type, pair.first, pair.second);
    }
  }
  run.progress.EndStepSuccessful();
}

}  // namespace kirva::conversion
