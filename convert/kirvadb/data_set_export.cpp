#include "convert/kirvadb/data_set_export.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "convert/kirvadb/data_set_dump.h"
#include "convert/kirvadb/work_files.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

enum class ColumnKind { kUnknown, kInteger, kReal, kText };

struct Column {
  std::string name;  // the field's name in the record
  ColumnKind kind = ColumnKind::kUnknown;
  std::string sql_name;  // the column's name in the tables, set when the schema is settled
};

// One table's columns in the order the fields first appear. A child table is the repeated group
// `group_key` of the parent table `parent`.
struct Table {
  std::string name;
  std::vector<Column> columns;
  std::map<std::string, std::size_t> column_at;
  std::string parent;
  std::string group_key;

  std::size_t ColumnFor(const std::string& column) {
    auto [where, added] = column_at.emplace(column, columns.size());
    if (added) columns.push_back(Column{column, ColumnKind::kUnknown, {}});
    return where->second;
  }
  void Widen(std::size_t column, const Json& value) {
    if (value.is_null()) return;
    ColumnKind seen = ColumnKind::kText;
    if (value.is_number_integer() || value.is_boolean()) seen = ColumnKind::kInteger;
    if (value.is_number_float()) seen = ColumnKind::kReal;
    ColumnKind& kind = columns[column].kind;
    if (kind == ColumnKind::kUnknown) {
      kind = seen;
    } else if (kind != seen) {
      const bool numbers = kind != ColumnKind::kText && seen != ColumnKind::kText;
      kind = numbers ? ColumnKind::kReal : ColumnKind::kText;
    }
  }
};

std::string LowerName(std::string_view type_name) {
  std::string name;
  for (char c : type_name) name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string TableName(const std::string& type_name) {
  std::optional<int> type = TypeByName(type_name);
  return type ? TableNameOf(*type) : LowerName(type_name);
}

// A column named like an SQL keyword ("values") takes its table's name before it.
std::string ColumnName(const std::string& table, const std::string& field) {
  return sqlite3_keyword_check(field.data(), static_cast<int>(field.size())) != 0 ? table + "_" + field : field;
}

bool IsGroup(const Json& value) { return value.is_array() && !value.empty() && value.front().is_object(); }

bool IsIdColumn(const std::string& name) {
  return name == "id" || name == "parent_record" ||
         (name.size() > 3 && name.compare(name.size() - 3, 3, "_id") == 0);
}

// The tables of a data set: found in a first pass over every record, so that each table's
// columns are known before the first row is written.
class Schema {
 public:
  void Learn(const Json& record) {
    Table& table = TableOf(record);
    for (auto& [key, value] : record.items()) {
      if (key == "type") continue;
      if (IsGroup(value) || groups_.count(table.name + "." + key) != 0) {
        LearnGroup(table, key, value);
        continue;
      }
      table.Widen(table.ColumnFor(key), value);
    }
  }

  // Columns that turned out to hold groups only in later records leave the parent table.
  void Settle() {
    for (auto& [name, table] : tables_) {
      if (!table.parent.empty()) continue;
      std::vector<Column> kept;
      for (const Column& column : table.columns) {
        if (groups_.count(name + "." + column.name) == 0) kept.push_back(column);
      }
      table.columns = kept;
      table.column_at.clear();
      for (std::size_t i = 0; i < kept.size(); ++i) table.column_at[kept[i].name] = i;
    }
    for (auto& [name, table] : tables_) {
      for (Column& column : table.columns) {
        if (column.kind == ColumnKind::kUnknown) column.kind = ColumnKind::kText;
        column.sql_name = ColumnName(name, column.name);
      }
      ordered_.push_back(&table);
    }
  }

  const std::vector<Table*>& tables() const { return ordered_; }
  Table& TableOf(const Json& record) {
    const std::string name = TableName(record.value("type", std::string("record")));
    auto [where, added] = tables_.try_emplace(name);
    if (added) {
      where->second.name = name;
      where->second.ColumnFor("file");
      where->second.ColumnFor("record");
    }
    return where->second;
  }
  Table* GroupTable(const Table& parent, const std::string& key) {
    auto found = groups_.find(parent.name + "." + key);
    return found == groups_.end() ? nullptr : &tables_.at(found->second);
  }

 private:
  void LearnGroup(Table& parent, const std::string& key, const Json& entries) {
    const std::string name = parent.name + "_" + key;
    groups_[parent.name + "." + key] = name;
    auto [where, added] = tables_.try_emplace(name);
    Table& group = where->second;
    if (added) {
      group.name = name;
      group.parent = parent.name;
      group.group_key = key;
      for (const char* column : {"parent_record", "parent_id", "position"}) {
        group.columns.push_back(Column{column, ColumnKind::kInteger, {}});
        group.column_at[column] = group.columns.size() - 1;
      }
    }
    if (!entries.is_array()) return;
    for (const Json& entry : entries) {
      if (!entry.is_object()) continue;
      for (auto& [field, value] : entry.items()) group.Widen(group.ColumnFor(field), value);
    }
  }

  std::map<std::string, Table> tables_;
  std::map<std::string, std::string> groups_;  // "parent.key" -> child table name
  std::vector<Table*> ordered_;
};

// Where the rows go: a SQLite database or CSV files.
class TableSink {
 public:
  virtual ~TableSink() = default;
  virtual bool Begin(const std::vector<Table*>& tables) = 0;
  // `values` holds one value per column of the table (null where the record has none).
  virtual bool Row(const Table& table, const std::vector<Json>& values) = 0;
  virtual bool Finish() = 0;
  virtual std::string error() const = 0;
};

std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

const char* SqlType(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::kInteger: return "INTEGER";
    case ColumnKind::kReal: return "REAL";
    default: return "TEXT";
  }
}

class SqliteSink : public TableSink {
 public:
  explicit SqliteSink(std::string file) : file_(std::move(file)) {}
  ~SqliteSink() override {
    for (auto& [name, statement] : inserts_) sqlite3_finalize(statement);
    if (db_ != nullptr) sqlite3_close(db_);
  }

  bool Begin(const std::vector<Table*>& tables) override {
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
      return Fail("cannot create its work file " + file_);
    }
    tables_ = tables;
    std::string sql = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;";
    for (const Table* table : tables) {
      sql += "CREATE TABLE " + Quoted(table->name) + " (";
      for (std::size_t i = 0; i < table->columns.size(); ++i) {
        sql += (i ? ", " : "") + Quoted(table->columns[i].sql_name) + " " + SqlType(table->columns[i].kind);
      }
      sql += ");";
    }
    if (!Execute(sql)) return false;
    for (const Table* table : tables) {
      std::string insert = "INSERT INTO " + Quoted(table->name) + " VALUES (";
      for (std::size_t i = 0; i < table->columns.size(); ++i) insert += i ? ", ?" : "?";
      insert += ")";
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db_, insert.c_str(), -1, &statement, nullptr) != SQLITE_OK) return Fail("prepare");
      inserts_[table->name] = statement;
    }
    return true;
  }

  bool Row(const Table& table, const std::vector<Json>& values) override {
    sqlite3_stmt* statement = inserts_.at(table.name);
    sqlite3_reset(statement);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Json& value = values[i];
      const int at = static_cast<int>(i + 1);
      int result = SQLITE_OK;
      if (value.is_null()) {
        result = sqlite3_bind_null(statement, at);
      } else if (table.columns[i].kind == ColumnKind::kInteger) {
        result = sqlite3_bind_int64(statement, at, value.is_boolean() ? value.get<bool>() : value.get<std::int64_t>());
      } else if (table.columns[i].kind == ColumnKind::kReal) {
        result = sqlite3_bind_double(statement, at, value.get<double>());
      } else {
        const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        result = sqlite3_bind_text(statement, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
      if (result != SQLITE_OK) return Fail("bind");
    }
    if (sqlite3_step(statement) != SQLITE_DONE) return Fail("insert into " + table.name);
    return true;
  }

  bool Finish() override {
    std::string sql;
    for (const Table* table : tables_) {
      for (const Column& column : table->columns) {
        if (!IsIdColumn(column.name)) continue;
        sql += "CREATE INDEX " + Quoted(table->name + "_" + column.sql_name) + " ON " + Quoted(table->name) + " (" +
               Quoted(column.sql_name) + ");";
      }
    }
    sql += "COMMIT;";
    if (!Execute(sql)) return false;
    for (auto& [name, statement] : inserts_) sqlite3_finalize(statement);
    inserts_.clear();
    const int closed = sqlite3_close(db_);
    db_ = nullptr;
    return closed == SQLITE_OK || Fail("close");
  }

  std::string error() const override { return error_; }

 private:
  bool Execute(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      error_ = std::string("SQLite: ") + (message ? message : "failed");
      sqlite3_free(message);
      return false;
    }
    return true;
  }
  bool Fail(const std::string& what) {
    error_ = what + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    const int system_error = db_ ? sqlite3_system_errno(db_) : 0;
    if (system_error != 0) error_ += std::string(" (") + std::strerror(system_error) + ")";
    return false;
  }

  std::string file_;
  sqlite3* db_ = nullptr;
  std::vector<Table*> tables_;
  std::map<std::string, sqlite3_stmt*> inserts_;
  std::string error_;
};

std::string CsvField(const Json& value) {
  if (value.is_null()) return "";
  std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  if (text.find_first_of(",\"\r\n") == std::string::npos && (text.empty() || (text.front() != ' ' && text.back() != ' '))) {
    return text;
  }
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

class CsvSink : public TableSink {
 public:
  explicit CsvSink(std::filesystem::path directory) : directory_(std::move(directory)) {}

  bool Begin(const std::vector<Table*>& tables) override {
    for (const Table* table : tables) {
      auto& out = files_[table->name];
      out.open(directory_ / (table->name + ".csv"), std::ios::binary | std::ios::trunc);
      if (!out) return Fail(table->name + ".csv cannot be created");
      for (std::size_t i = 0; i < table->columns.size(); ++i) out << (i ? "," : "") << CsvField(table->columns[i].sql_name);
      out << "\r\n";
    }
    return true;
  }

  bool Row(const Table& table, const std::vector<Json>& values) override {
    std::ofstream& out = files_.at(table.name);
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << CsvField(values[i]);
    out << "\r\n";
    return out.good() || Fail(table.name + ".csv cannot be written");
  }

  bool Finish() override {
    for (auto& [name, out] : files_) {
      out.close();
      if (!out) return Fail(name + ".csv cannot be written");
    }
    return true;
  }

  std::string error() const override { return error_; }

 private:
  bool Fail(const std::string& text) {
    error_ = text;
    return false;
  }
  std::filesystem::path directory_;
  std::map<std::string, std::ofstream> files_;
  std::string error_;
};

bool WriteRows(Schema& schema, const Json& record, TableSink& sink) {
  Table& table = schema.TableOf(record);
  std::vector<Json> values(table.columns.size());
  for (auto& [key, value] : record.items()) {
    auto column = table.column_at.find(key);
    if (column != table.column_at.end()) values[column->second] = value;
  }
  if (!sink.Row(table, values)) return false;
  for (auto& [key, value] : record.items()) {
    Table* group = schema.GroupTable(table, key);
    if (group == nullptr || !value.is_array()) continue;
    std::int64_t position = 0;
    for (const Json& entry : value) {
      std::vector<Json> row(group->columns.size());
      row[0] = record.value("record", Json());
      row[1] = record.value("id", Json());
      row[2] = ++position;
      if (entry.is_object()) {
        for (auto& [field, field_value] : entry.items()) row[group->column_at.at(field)] = field_value;
      }
      if (!sink.Row(*group, row)) return false;
    }
  }
  return true;
}

bool Export(const std::string& path_prefix, TableSink& sink, std::string& error) {
  Schema schema;
  if (!ForEachRecord(path_prefix, std::nullopt, [&schema](const Json& record) { schema.Learn(record); }, error)) {
    return false;
  }
  schema.Settle();
  if (!sink.Begin(schema.tables())) {
    error = sink.error();
    return false;
  }
  bool written = true;
  bool read = ForEachRecord(
      path_prefix, std::nullopt,
      [&](const Json& record) { written = written && WriteRows(schema, record, sink); }, error);
  if (!read) return false;
  if (!written || !sink.Finish()) {
    error = sink.error();
    return false;
  }
  return true;
}

}  // namespace

std::string TableNameOf(int type) {
  if (type == kGroup) return "member_group";
  if (type == kDefault) return "defaults";
  return LowerName(TypeInfo(type).name);
}

std::optional<int> TypeByTableName(std::string_view name) {
  const std::string lower = LowerName(name);
  for (int type = 0; type < kRecordTypeCount; ++type) {
    if (TypeInfo(type).name[0] != '\0' && TableNameOf(type) == lower) return type;
  }
  return std::nullopt;
}

bool ExportDataSetToSqlite(const std::string& path_prefix, const std::string& database, std::string& error) {
  std::error_code failed;
  const fs::path target = fs::absolute(database, failed);
  if (failed) {
    error = "cannot write " + database + ": " + failed.message();
    return false;
  }
  // The work file of a run that was killed goes; the new one is made where nothing is (a link
  // planted under its name is removed, and SQLite is told never to follow one).
  RemoveStaleWork(target, ".part");
  const fs::path temporary = WorkPathFor(target, ".part");
  std::error_code ignored;
  fs::remove(temporary, ignored);
  bool ok = false;
  {
    SqliteSink sink(temporary.string());
    ok = Export(path_prefix, sink, error);
  }
  if (!ok) error = "cannot write " + database + ": " + error;
  if (ok) {
    std::error_code renamed;
    fs::rename(temporary, target, renamed);
    if (renamed) {
      error = "cannot write " + database + ": " + renamed.message();
      ok = false;
    }
  }
  if (!ok) fs::remove(temporary, ignored);
  return ok;
}

bool ExportDataSetToCsv(const std::string& path_prefix, const std::string& directory, std::string& error) {
  std::error_code failed;
  fs::path target = fs::absolute(directory, failed);
  // A link the user made to the directory keeps naming it: the tables replace what it names.
  std::error_code absent;  // a target that is not there yet is no failure
  if (!failed && fs::is_symlink(fs::symlink_status(target, absent))) target = fs::canonical(target, failed);
  if (failed) {
    error = "cannot write " + directory + ": " + failed.message();
    return false;
  }
  if (!failed && fs::exists(fs::symlink_status(target, absent))) {
    if (!fs::is_directory(target, failed)) {
      error = directory + " is not a directory";
      return false;
    }
    // Only tables are replaced: a directory that holds anything else is not the export's.
    for (fs::directory_iterator entry(target, failed), end; !failed && entry != end; entry.increment(failed)) {
      if (!entry->is_regular_file() || entry->is_symlink() || entry->path().extension() != ".csv") {
        error = directory + " holds " + entry->path().filename().string() +
                ", which is not a table of an export; the directory is not replaced";
        return false;
      }
    }
  }
  if (!failed && !target.parent_path().empty()) fs::create_directories(target.parent_path(), failed);
  if (failed) {
    error = "cannot create " + target.parent_path().string() + ": " + failed.message();
    return false;
  }
  // The tables are written into a fresh directory beside the old one, which stays as it was
  // until the new one takes its place in one step.
  RemoveStaleWork(target, ".part");
  const fs::path fresh = WorkPathFor(target, ".part");
  if (!fs::create_directory(fresh, failed) || failed) {
    error = "cannot create " + fresh.string() + ": " + (failed ? failed.message() : "something is in its place");
    return false;
  }
  bool ok = false;
  {
    CsvSink sink{fresh};
    ok = Export(path_prefix, sink, error);
  }
  if (!ok) error = "cannot write " + directory + ": " + error;
  if (ok) ok = PutDirectoryInPlace(fresh, target, error);
  std::error_code ignored;
  fs::remove_all(fresh, ignored);  // the half-written tables, or the old ones once replaced
  return ok;
}

}  // namespace kirva::storage
