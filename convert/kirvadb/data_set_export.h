// The whole data set as tables, for the tools everybody has: a table per record type named after
// it ("member", "fund_posting", ...), one column per decoded field as the dump decodes it (texts
// as UTF-8, dates as ISO dates, money as REAL, IDs and counts as INTEGER, lists of plain values
// as JSON text), and a child table per repeated group of a type ("contribution_fund_lines", ...)
// with the parent's record number and ID, the entry's position from 1 and the entry's fields, so
// that links inside groups can be joined like any other. Every column that holds an ID ("id",
// "..._id") is indexed. Two forms: one SQLite database, or one CSV file per table.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kirva::storage {

// The table of a record type: its name in lower case with "_" for blanks ("fund_posting"), and
// for the two whose names are SQL keywords "member_group" and "defaults": every table and
// column name of the export is usable in SQL without quotes.
std::string TableNameOf(int type);
// The record type whose table is `name` (in any case); none for another name.
std::optional<int> TypeByTableName(std::string_view name);

// Writes the data set whose files are named by `path_prefix` into a new SQLite database at the
// host path `database`, through a temporary file beside it that replaces `database` only once
// everything is written (an existing file is replaced). The engine must be started. False with
// `error` set on any failure; `database` is then as it was.
// `may_put_in_place`, when given, is asked once the output is complete; false (with its reason
// in the string) leaves the old output as it was.
using OutputGate = std::function<bool(std::string& refusal)>;
bool ExportDataSetToSqlite(const std::string& path_prefix, const std::string& database, std::string& error,
                           const OutputGate& may_put_in_place = {});

// Writes the same tables as CSV files (a header row, RFC 4180 quoting, CR LF lines) named
// TABLE.csv into a new directory beside the host directory `directory`, which takes its place in
// one rename once every table is complete (an old directory of tables stays as it was until
// then; one that holds anything but .csv files is never replaced).
bool ExportDataSetToCsv(const std::string& path_prefix, const std::string& directory, std::string& error,
                        const OutputGate& may_put_in_place = {});

}  // namespace kirva::storage
