/*
 * Turns the counts of a finished run into lines of text, which the caller prints. A sentence about
 * the log comes first when there is a path for it, then a table with a total, then sentences for
 * special cases, which appear only when their count is not zero.
 */
#include "convert/kirvacnv/conversion_summary.h"

#include <cstdio>

namespace kirva::conversion {
namespace {

// Indexed by the same row number as the counts in `rows`, so the order here must match theirs; a
// swap would print counts under the wrong name.
constexpr const char* kRowNames[kSummaryRowCount] = {
    "members", "addresses", "meetings", "groups", "attendance",
    "funds", "contributions", "deposits", "pledges", "relations",
};

std::string Row(const char* kind, const std::string& read, const std::string& stored, const std::string& logged) {
  char line[96];
  // The widths add up to 58 characters. They are minimums, so a longer text shifts the columns
  // behind it, and the buffer cuts a line at 95.
  std::snprintf(line, sizeof line, "%-16s%13s%13s%16s", kind, read.c_str(), stored.c_str(), logged.c_str());
  return line;
}

// Zero takes the plural, as in "0 records". The words may bring along a verb or a full stop that
// has to agree with the count.
std::string Plural(std::int32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::vector<std::string> SummaryLines(const ConversionSummary& summary, std::optional<std::string> log_path,
                                      std::int32_t log_lines, std::int32_t log_records) {
  std::vector<std::string> lines;
  if (log_path) {
    lines.push_back("The error log " + *log_path + " holds " + Plural(log_lines, "line", "lines") + " about " +
                    Plural(log_records, "record.", "records."));
  }
  lines.push_back("");
  lines.push_back(Row("", "read from", "stored in", "logged as"));
  lines.push_back(Row("record kind", "version 1", "version 2", "not converted"));
  SummaryCounts total;
  for (std::size_t row = 0; row < kSummaryRowCount; ++row) {
    const SummaryCounts& counts = summary.rows[row];
    lines.push_back(Row(kRowNames[row], std::to_string(counts.read), std::to_string(counts.stored),
                        std::to_string(counts.not_converted)));
    total.read += counts.read;
    total.stored += counts.stored;
    total.not_converted += counts.not_converted;
  }
  lines.push_back(Row("total", std::to_string(total.read), std::to_string(total.stored),
                      std::to_string(total.not_converted)));
  if (summary.second_pledges > 0) {
    lines.push_back(Plural(summary.second_pledges, "second pledge holds", "second pledges hold") +
                    " the funds beyond the sixth of a pledge.");
  }
  if (summary.other_kinds > 0) {
    lines.push_back(Plural(summary.other_kinds, "record", "records") + " of a kind its file does not have " +
                    (summary.other_kinds == 1 ? "was" : "were") + " left out.");
  }
  for (const auto& [file, count] : summary.unreadable) {
    // The driver enters each scanned file, also with a count of 0; those are skipped here.
    if (count == 0) continue;
    lines.push_back(Plural(count, "unreadable record", "unreadable records") + " of " + file + " " +
                    (count == 1 ? "was" : "were") + " dumped into " + file + ".MSG.");
  }
  return lines;
}

}  // namespace kirva::conversion
