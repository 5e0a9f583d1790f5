/*
 * Walks the deposits and writes the exported ones back to the slot they came from, changing no
 * field itself. Deposits without the relation are left as they are.
 */
#include "convert/conversion/steps/deposit_step.h"

#include "convert/conversion/steps/record_visit.h"
#include "convert/conversion/steps/relation_types.h"
#include "convert/conversion/steps/relations.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {

bool IsExportedDeposit(storage::DataSet& data_set, std::int32_t deposit_id) {
  std::int32_t other = 0;
  // The right-hand ID is dropped, since only the relation's existence counts.
  return FirstRelationFor(data_set, kExportedDeposit, deposit_id, RelationKey::kByLeft, other);
}

void ModifyDeposits(ConversionRun& run) {
  run.progress.BeginInlineStep("Modifying Deposit data into version 2 structures.");
  VisitRecords(run, storage::kDeposit, 1, "No DEPOSITS were found in the data set",
               [&](storage::RecordBytes record, std::int32_t record_number) {
                 if (IsExportedDeposit(run.data_set, storage::Get(record, storage::header::kId))) {
                   // Storing at the record's own number replaces the deposit instead of adding a
                   // second one.
                   run.data_set.DsStoreAt(record, storage::kDeposit, record_number);
                 }
               });
  run.progress.EndStepSuccessful();
}

}  // namespace kirva::conversion
