/*
 * Completes the converted contributions with data from other records. It reads the deposit
 * relations once, then visits each contribution, takes the last name from the member cache,
 * settles the deposit link and writes the record back where it was found. Missing members and
 * deposits are logged without stopping the walk.
 */
#include "convert/conversion/steps/contribution_step.h"

#include "convert/conversion/steps/first_relations.h"
#include "convert/conversion/steps/member_cache.h"
#include "convert/conversion/steps/money_log_texts.h"
#include "convert/conversion/steps/money_rounding.h"
#include "convert/conversion/steps/record_visit.h"
#include "convert/conversion/steps/relation_types.h"
#include "convert/conversion/steps/relations.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace contribution = storage::contribution;
using storage::Get;

std::string ContributionHead(storage::ConstRecordBytes record) {
  return "Contribution with Env#: " + Get(record, contribution::kEnvelope) +
         " dated: " + StepDateText(Get(record, contribution::kDate)) +
         " totaling:" + MoneyText(Get(record, contribution::kTotal));
}

// Three outcomes: without a relation the record is left as it is; with an existing deposit its ID
// is entered; with a missing one the link becomes 0 and a line is logged. If a relation names
// deposit 41 and no such deposit was stored, the contribution ends with 0.
void LinkDeposit(ConversionRun& run, const FirstRelations& deposits, storage::RecordBytes record) {
  std::int32_t deposit_id = 0;
  if (!deposits.For(Get(record, storage::header::kId), deposit_id)) return;
  if (run.data_set.DsHasKey(storage::kDeposit, 1, storage::IdKey(deposit_id), 0)) {
    storage::Set(record, contribution::kDepositId, deposit_id);
    return;
  }
  storage::Set(record, contribution::kDepositId, 0);
  run.log.WriteLine(ContributionHead(record) + "; is no longer deposited");
}

}  // namespace

void ModifyContributions(ConversionRun& run) {
  run.progress.BeginInlineStep("Modifying Contribution data into version 2 structures.");
  MemberCache members(run.data_set);
  // The step changes no relation: the deposit of every contribution is read once.
  const FirstRelations deposits(run.data_set, kDepositToContribution, RelationKey::kByRight);
  VisitRecords(run, storage::kContribution, 2, "No CONTRIBUTIONS were found in the data set",
               [&](storage::RecordBytes record, std::int32_t record_number) {
                 // A missing member does not end the work on the record: the name field is still
                 // set, the deposit linked and the record stored.
                 if (!members.Fetch(Get(record, contribution::kMemberId))) {
                   run.log.WriteLine(ContributionHead(record) + "; does not have a valid member");
                 }
                 storage::Set(record, contribution::kLastName, members.LastName());
                 LinkDeposit(run, deposits, record);
                 // Stored once, after both changes, under the record number being visited.
                 run.data_set.DsStoreAt(record, storage::kContribution, record_number);
               });
  run.progress.EndStepSuccessful();
}

}  // namespace kirva::conversion
