// The account a completed run gives on the screen after its last line: where the error log is
// and how many records it names (only when it holds anything), then a table of the version-1
// records of each kind read, stored in version 2 by the converters and logged as not
// converted, and a line each for what no row holds (second pledges of split pledges, records of
// kinds their files do not have, unreadable records dumped into the .MSG files).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "convert/storage/data_set/record_types.h"

namespace kirva::conversion {

// The rows of the table, in their order.
enum class SummaryRow {
  kMembers,
  kAddresses,
  kMeetings,
  kGroups,
  kAttendance,
  kFunds,
  kContributions,
  kDeposits,
  kPledges,
  kRelations,
};
inline constexpr std::size_t kSummaryRowCount = 10;

// The version-2 record type a row's records are stored as.
inline constexpr int kSummaryRowTypes[kSummaryRowCount] = {
    storage::kMember, storage::kAddress,      storage::kMeeting, storage::kGroup,  storage::kAttendance,
    storage::kFund,   storage::kContribution, storage::kDeposit, storage::kPledge, storage::kRelation,
};

struct SummaryCounts {
  std::int32_t read = 0;           // records of the kind handed to its converter
  std::int32_t stored = 0;         // of them, those the converter stored
  std::int32_t not_converted = 0;  // those it did not store and reported in the log
};

struct ConversionSummary {
  std::array<SummaryCounts, kSummaryRowCount> rows{};
  std::int32_t other_kinds = 0;     // records of kinds their files do not have
  // Per record file (MEM_ADD ...), the unreadable records dumped into its .MSG file.
  std::vector<std::pair<std::string, std::int32_t>> unreadable;
  std::int32_t second_pledges = 0;  // pledges added for the funds beyond the sixth

  SummaryCounts& operator[](SummaryRow row) { return rows[static_cast<std::size_t>(row)]; }
  const SummaryCounts& operator[](SummaryRow row) const { return rows[static_cast<std::size_t>(row)]; }
};

// The log line ("The error log PATH holds L lines about N records.") when there is a log path
// (the log holds any line), then the table and the lines of what no row holds.
std::vector<std::string> SummaryLines(const ConversionSummary& summary, std::optional<std::string> log_path,
                                      std::int32_t log_lines, std::int32_t log_records);

}  // namespace kirva::conversion
