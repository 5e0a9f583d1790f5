// The fund-posting step "Modifying Fund Posting data into version 2 structures.": builds the
// Fund Posting records, one per member, fund and posting period of the fund (and one with member
// 0 for all members together), holding the amount given in the period (deposited contributions,
// by their date) and the amount pledged for it (each pledge entry's payments that fall in it).
// A posting whose two amounts are both 0 is not kept.
#pragma once

#include <cstdint>

#include "convert/conversion/steps/conversion_run.h"
#include "convert/conversion/steps/fund_cache.h"

namespace kirva::conversion {

void PostFunds(ConversionRun& run);

// Which of the two amounts of a posting an amount goes to.
enum class PostingAmount { kGiven, kPledged };

// Adds `amount` to the posting of (member, fund, period start), starting it with the given
// period end when there is none; a posting left with both amounts 0 is deleted or not written.
void AddToPosting(storage::DataSet& data_set, std::int32_t member_id, std::int32_t fund_id, std::int32_t period_start,
                  std::int32_t period_end, PostingAmount which, double amount);

// The postings of one contribution record (its fund lines, by its date) and of one pledge record
// (its fund entries' payments), each for the record's member and for member 0.
void PostContribution(storage::DataSet& data_set, FundCache& funds, storage::ConstRecordBytes contribution);
void PostPledge(storage::DataSet& data_set, FundCache& funds, storage::ConstRecordBytes pledge);

}  // namespace kirva::conversion
