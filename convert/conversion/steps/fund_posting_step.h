// The fund-posting step "Modifying Fund Posting data into version 2 structures.": builds the
// Fund Posting records, one per member, fund and posting period of the fund (and one with member
// 0 for all members together), holding the amount given in the period (deposited contributions,
// by their date) and the amount pledged for it (each pledge entry's payments that fall in it).
// A posting whose two amounts are both 0 is not kept.
#pragma once

#include <cstdint>

#include "convert/conversion/steps/conversion_run.h"
#include "convert/conversion/steps/fund_cache.h"
#include "convert/conversion/steps/posting_book.h"

namespace kirva::conversion {

void PostFunds(ConversionRun& run);

// The postings of one contribution record (its fund lines, by its date) and of one pledge record
// (its fund entries' payments), each for the record's member and for member 0.
void PostContribution(PostingBook& postings, FundCache& funds, storage::ConstRecordBytes contribution);
void PostPledge(PostingBook& postings, FundCache& funds, storage::ConstRecordBytes pledge);

}  // namespace kirva::conversion
