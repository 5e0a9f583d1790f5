/*
 * Recalculates the stored pledges in place. Each visited pledge first gets its member's last name,
 * then RecalculatePledge replaces its total, fund count and date range, and the record is stored
 * back under its own number. One member cache and one fund cache serve the whole walk. The error
 * log gets a missing member before a changed total, and neither keeps the pledge from being
 * stored.
 */
#include "convert/conversion/steps/pledge_step.h"

#include <cmath>

#include "convert/conversion/steps/fund_cache.h"
#include "convert/conversion/steps/member_cache.h"
#include "convert/conversion/steps/money_log_texts.h"
#include "convert/conversion/steps/money_rounding.h"
#include "convert/conversion/steps/pledge_value.h"
#include "convert/conversion/steps/record_visit.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace pledge = storage::pledge;
using storage::Get;

std::string PledgeHead(storage::ConstRecordBytes record) {
  return "Pledge with Env#: " + Get(record, pledge::kEnvelope) + " dated: " + StepDateText(Get(record, pledge::kDate));
}

// Reads the last name from the record, so the caller must have set it there before. The new total
// appears twice, in the head line and after "to".
void ReportChangedTotal(ErrorLog& log, storage::ConstRecordBytes record, double old_total, double new_total) {
  log.WriteLine(PledgeHead(record) + " totaling: " + MoneyText(new_total));
  log.WriteLine("with a Member's last name: " + Get(record, pledge::kLastName));
  log.WriteLine("has had it's total changed from " + MoneyText(old_total) + " to " + MoneyText(new_total));
  log.WriteLine("This change will occure for one or both of the following reasons:");
  log.WriteLine("- due to the new way to calculate pledges.");
  log.WriteLine("- version one pledge had more than six funds and a second");
  log.WriteLine("  pledge was created to retain the remaining pledges.");
}

}  // namespace

// Rounding to whole millionths removes the noise of binary fractions: 520.0049 against 520 gives
// 4900, which is not more than 4900, while 520.005 gives 5000.
bool TotalChanged(double old_total, double new_total) {
  return std::llround(std::fabs(old_total - new_total) * 1e6) > 4900;
}

void ModifyPledges(ConversionRun& run) {
  run.progress.BeginInlineStep("Modifying Pledge data into version 2 structures.");
  MemberCache members(run.data_set);
  FundCache funds(run.data_set);
  VisitRecords(run, storage::kPledge, 2, "No PLEDGES were found in the data set",
               [&](storage::RecordBytes record, std::int32_t record_number) {
                 // Has to be read before RecalculatePledge, which overwrites the total in the
                 // record.
                 double old_total = Get(record, pledge::kTotal);
                 // A missing member is logged but does not end the visit: the pledge is still
                 // recalculated and stored.
                 if (!members.Fetch(Get(record, pledge::kMemberId))) {
                   run.log.WriteLine(PledgeHead(record) + " totaling:  " + MoneyText(old_total));
                   run.log.WriteLine(" does not have a valid member");
                 }
                 storage::Set(record, pledge::kLastName, members.LastName());
                 RecalculatePledge(record, funds);
                 double new_total = Get(record, pledge::kTotal);
                 if (TotalChanged(old_total, new_total)) ReportChangedTotal(run.log, record, old_total, new_total);
                 // The visited record number makes this a rewrite of the same pledge; the number 0
                 // would add a new one.
                 run.data_set.DsStoreAt(record, storage::kPledge, record_number);
               });
  run.progress.EndStepSuccessful();
}

}  // namespace kirva::conversion
