#include "convert/kirvadb/data_set_export.h"

#include <sqlite3.h>
#include <unistd.h>

#include <array>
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
#include "convert/kirvadb/record_json.h"
#include "convert/kirvadb/record_visit.h"
#include "convert/kirvadb/work_files.h"
#include "common/day_number.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

enum class ColumnKind { kInteger, kReal, kText };

struct Column {
  std::string name;      // the field's name in the record
  ColumnKind kind = ColumnKind::kText;
  std::string sql_name;  // the column's name in the tables
};

// One value of a row; text is kept in `text` (its buffer reused from row to row).
struct Cell {
  enum class Kind { kNull, kInteger, kReal, kText } kind = Kind::kNull;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
};

// A table: its columns in the order the dump shows the fields, and the row being built. A child
// table holds the entries of the repeated group `group_key` of its parent table.
struct Table {
  int number = 0;  // its place among all tables
  std::string name;
  std::vector<Column> columns;
  std::map<std::string, std::size_t> column_at;
  std::map<std::string, Table*> groups;  // group key -> child table
  bool created = false;  // written to the sink: the first row has come

  std::vector<Cell> cells;
  std::size_t next = 0;  // the column the next field most likely fills

  void Add(const std::string& column, ColumnKind kind) {
    if (column_at.count(column) != 0) return;
    column_at[column] = columns.size();
    columns.push_back(Column{column, kind, {}});
  }
  void Begin() {
    cells.resize(columns.size());
    for (Cell& cell : cells) cell.kind = Cell::Kind::kNull;
    next = 0;
  }
  // The cell of field `name`, or null when the table has no such column.
  Cell* At(const char* name) {
    std::size_t at = next;
    if (at >= columns.size() || columns[at].name != name) {
      auto found = column_at.find(name);
      if (found == column_at.end()) return nullptr;
      at = found->second;
    }
    next = at + 1;
    return &cells[at];
  }
};

bool IsIdColumn(const std::string& name) {
  // The suffix test takes "member_id" and "parent_id" but not a bare "_id"; "parent_record" lacks
  // the suffix and is named outright.
  return name == "id" || name == "parent_record" ||
         (name.size() > 3 && name.compare(name.size() - 3, 3, "_id") == 0);
}

std::string LowerName(std::string_view type_name) {
  std::string name;
  for (char c : type_name) name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// A column named like an SQL keyword ("values") takes its table's name before it.
std::string ColumnName(const std::string& table, const std::string& field) {
  return sqlite3_keyword_check(field.data(), static_cast<int>(field.size())) != 0 ? table + "_" + field : field;
}

// Learns the columns of a table from one visit of a record: every field, a plain list as one
// column, a repeated group as a child table (from its first entry, whatever the record counts).
class ColumnLearner {
 public:
  ColumnLearner(Table& table, std::vector<std::unique_ptr<Table>>& tables) : table_(table), tables_(tables) {}

  void Text(const char* name, const std::string&) { table_.Add(name, ColumnKind::kText); }
  void Date(const char* name, std::int32_t) { table_.Add(name, ColumnKind::kText); }
  void Integer(const char* name, std::int64_t) { table_.Add(name, ColumnKind::kInteger); }
  void Real(const char* name, double) { table_.Add(name, ColumnKind::kReal); }

  template <typename Fill>
  void Array(const char* name, int, Fill entry) {
    Table probe;
    ColumnLearner fields(probe, tables_);
    entry(fields, 0);
    if (probe.columns.size() == 1 && probe.columns[0].name == "value") {
      table_.Add(name, ColumnKind::kText);  // a plain list, as JSON text
      return;
    }
    auto child = std::make_unique<Table>();
    child->number = static_cast<int>(tables_.size());
    child->name = table_.name + "_" + name;
    for (const char* column : {"parent_record", "parent_id", "position"}) child->Add(column, ColumnKind::kInteger);
    for (const Column& column : probe.columns) child->Add(column.name, column.kind);
    table_.groups[name] = child.get();
    tables_.push_back(std::move(child));
  }

 private:
  Table& table_;
  std::vector<std::unique_ptr<Table>>& tables_;
};

// The tables of every record type, with their columns, from one made-up record of each type
// (Default record 1, which has every field a Default record can have).
class Schema {
 public:
  Schema() {
    types_.fill(nullptr);
    for (int type = 0; type < kRecordTypeCount; ++type) {
      if (TypeInfo(type).name.empty()) continue;
      auto table = std::make_unique<Table>();
      table->number = static_cast<int>(tables_.size());
      table->name = TableNameOf(type);
      table->Add("file", ColumnKind::kText);
      table->Add("record", ColumnKind::kInteger);
      types_[type] = table.get();
      Table& learning = *table;
      tables_.push_back(std::move(table));
      std::vector<std::uint8_t> record(kRecordBufferSize, 0);
      Set(record, header::kId, 1);
      std::size_t length = std::max<std::size_t>(RecordLength(type, 1), header::kSize);
      ColumnLearner learner(learning, tables_);
      VisitRecord(std::span<const std::uint8_t>(record).first(length), type, learner);
    }
    for (auto& table : tables_) {
      for (Column& column : table->columns) column.sql_name = ColumnName(table->name, column.name);
    }
  }
  Table* TableOf(int type) const { return IsRecordType(type) ? types_[type] : nullptr; }
  const std::vector<std::unique_ptr<Table>>& tables() const { return tables_; }

 private:
  std::vector<std::unique_ptr<Table>> tables_;
  std::array<Table*, kRecordTypeCount> types_{};
};

// Where the rows go: a SQLite database or CSV files. A table is created before its first row.
class TableSink {
 public:
  virtual ~TableSink() = default;
  virtual bool Begin() = 0;
  virtual bool Create(const Table& table) = 0;
  virtual bool Row(const Table& table) = 0;  // the table's cells
  virtual bool Finish(const std::vector<std::unique_ptr<Table>>& tables) = 0;
  virtual std::string error() const = 0;
};

// Writes the table's cells as a row, creating the table with its first row.
bool WriteRow(Table& table, TableSink& sink) {
  return (table.created || (table.created = sink.Create(table))) && sink.Row(table);
}

// Fills the cells of a record's row, and writes the rows of its groups as it meets them.
class RowFiller {
 public:
  RowFiller(Table& table, TableSink& sink, bool& ok) : table_(table), sink_(sink), ok_(ok) {}

  void Text(const char* name, std::string value) {
    if (Cell* cell = table_.At(name)) {
      cell->kind = Cell::Kind::kText;
      cell->text = std::move(value);
    }
  }
  void Date(const char* name, std::int32_t day_number) {
    Cell* cell = table_.At(name);
    if (cell == nullptr) return;
    std::optional<CalendarDate> date = DateOfDayNumber(day_number);
    if (!date) return;
    // "yyyy-mm-dd", as the dump writes it (the calendar ends in the year 3999).
    char text[10];
    const int digits[] = {date->year / 1000 % 10, date->year / 100 % 10, date->year / 10 % 10, date->year % 10,
                          date->month / 10,       date->month % 10,      date->day / 10,       date->day % 10};
    static constexpr int kAt[] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (int i = 0; i < 8; ++i) text[kAt[i]] = static_cast<char>('0' + digits[i]);
    text[4] = text[7] = '-';
    cell->kind = Cell::Kind::kText;
    cell->text.assign(text, sizeof text);
  }
  void Integer(const char* name, std::int64_t value) {
    if (Cell* cell = table_.At(name)) {
      cell->kind = Cell::Kind::kInteger;
      cell->integer = value;
    }
  }
  void Real(const char* name, double value) {
    if (Cell* cell = table_.At(name)) {
      cell->kind = Cell::Kind::kReal;
      cell->real = value;
    }
  }

  template <typename Fill>
  void Array(const char* name, int count, Fill entry) {
    auto group = table_.groups.find(name);
    if (group == table_.groups.end()) {
      // A plain list: one cell holding the values as JSON, as the dump shows them.
      Json list = Json::object();
      JsonFields json(list);
      json.Array(name, count, entry);
      Text(name, list[name].dump());
      return;
    }
    Table& child = *group->second;
    const Cell& record = table_.cells[table_.column_at.at("record")];
    const Cell& id = table_.cells[table_.column_at.at("id")];
    for (int i = 0; i < count && ok_; ++i) {
      child.Begin();
      child.cells[0] = record;
      child.cells[1] = id;
      child.cells[2].kind = Cell::Kind::kInteger;
      child.cells[2].integer = i + 1;
      child.next = 3;
      RowFiller fields(child, sink_, ok_);
      entry(fields, i);
      ok_ = WriteRow(child, sink_);
    }
  }

 private:
  Table& table_;
  TableSink& sink_;
  bool& ok_;
};

std::string Quoted(const std::string& name) {
  std::string out = "\"";
  // A quote inside the name is doubled, as SQL requires: a"b becomes "a""b".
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
    for (sqlite3_stmt* statement : inserts_) sqlite3_finalize(statement);
    if (db_ != nullptr) sqlite3_close(db_);
  }

  bool Begin() override {
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW |
                                                SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      return Fail("cannot create its work file " + file_);
    }
    return Execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
  }

  bool Create(const Table& table) override {
    std::string sql = "CREATE TABLE " + Quoted(table.name) + " (";
    std::string insert = "INSERT INTO " + Quoted(table.name) + " VALUES (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      sql += (i ? ", " : "") + Quoted(table.columns[i].sql_name) + " " + SqlType(table.columns[i].kind);
      insert += i ? ", ?" : "?";
    }
    if (!Execute(sql + ");")) return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, (insert + ")").c_str(), -1, &statement, nullptr) != SQLITE_OK) return Fail("prepare");
    if (inserts_.size() <= static_cast<std::size_t>(table.number)) inserts_.resize(table.number + 1, nullptr);
    inserts_[table.number] = statement;
    return true;
  }

  bool Row(const Table& table) override {
    sqlite3_stmt* statement = inserts_[table.number];
    for (std::size_t i = 0; i < table.cells.size(); ++i) {
      const Cell& cell = table.cells[i];
      const int at = static_cast<int>(i + 1);
      int result = SQLITE_OK;
      switch (cell.kind) {
        case Cell::Kind::kNull: result = sqlite3_bind_null(statement, at); break;
        case Cell::Kind::kInteger:
          result = table.columns[i].kind == ColumnKind::kReal ? sqlite3_bind_double(statement, at, static_cast<double>(cell.integer))
                                                              : sqlite3_bind_int64(statement, at, cell.integer);
          break;
        case Cell::Kind::kReal: result = sqlite3_bind_double(statement, at, cell.real); break;
        case Cell::Kind::kText:
          result = sqlite3_bind_text(statement, at, cell.text.data(), static_cast<int>(cell.text.size()), SQLITE_STATIC);
          break;
      }
      if (result != SQLITE_OK) return Fail("bind");
    }
    const int stepped = sqlite3_step(statement);
    sqlite3_reset(statement);
    return stepped == SQLITE_DONE || Fail("insert into " + table.name);
  }

  bool Finish(const std::vector<std::unique_ptr<Table>>& tables) override {
    // The indexes are made after the rows: one sort each instead of a tree grown row by row.
    std::string sql;
    for (const auto& table : tables) {
      if (!table->created) continue;
      for (const Column& column : table->columns) {
        if (!IsIdColumn(column.name)) continue;
        sql += "CREATE INDEX " + Quoted(table->name + "_" + column.sql_name) + " ON " + Quoted(table->name) + " (" +
               Quoted(column.sql_name) + ");";
      }
    }
    sql += "COMMIT;";
    if (!Execute(sql)) return false;
    for (sqlite3_stmt*& statement : inserts_) {
      sqlite3_finalize(statement);
      statement = nullptr;
    }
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
  std::vector<sqlite3_stmt*> inserts_;  // by table number
  std::string error_;
};

void AppendCsvText(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos && (text.empty() || (text.front() != ' ' && text.back() != ' '))) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

class CsvSink : public TableSink {
 public:
  explicit CsvSink(fs::path directory) : directory_(std::move(directory)) {}

  bool Begin() override { return true; }

  bool Create(const Table& table) override {
    if (files_.size() <= static_cast<std::size_t>(table.number)) files_.resize(table.number + 1);
    auto& out = files_[table.number];
    out = std::make_unique<std::ofstream>(directory_ / (table.name + ".csv"), std::ios::binary | std::ios::trunc);
    if (!*out) return Fail(table.name + ".csv cannot be created");
    std::string line;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      if (i) line += ',';
      AppendCsvText(line, table.columns[i].sql_name);
    }
    *out << line << "\r\n";
    return out->good() || Fail(table.name + ".csv cannot be written");
  }

  bool Row(const Table& table) override {
    line_.clear();
    for (std::size_t i = 0; i < table.cells.size(); ++i) {
      const Cell& cell = table.cells[i];
      if (i) line_ += ',';
      switch (cell.kind) {
        case Cell::Kind::kNull: break;
        case Cell::Kind::kInteger: line_ += std::to_string(cell.integer); break;
        case Cell::Kind::kReal: AppendCsvText(line_, Json(cell.real).dump()); break;
        case Cell::Kind::kText: AppendCsvText(line_, cell.text); break;
      }
    }
    line_ += "\r\n";
    std::ofstream& out = *files_[table.number];
    out << line_;
    return out.good() || Fail(table.name + ".csv cannot be written");
  }

  bool Finish(const std::vector<std::unique_ptr<Table>>& tables) override {
    for (const auto& table : tables) {
      if (!table->created) continue;
      std::ofstream& out = *files_[table->number];
      out.close();
      if (!out) return Fail(table->name + ".csv cannot be written");
    }
    return true;
  }

  std::string error() const override { return error_; }

 private:
  bool Fail(const std::string& text) {
    error_ = text;
    return false;
  }
  fs::path directory_;
  std::vector<std::unique_ptr<std::ofstream>> files_;  // by table number
  std::string line_;
  std::string error_;
};

// Every live record once, straight from its slot into the cells of its table's row.
bool Export(const std::string& path_prefix, TableSink& sink, std::string& error) {
  Schema schema;
  if (!sink.Begin()) {
    error = sink.error();
    return false;
  }
  bool written = true;
  std::array<std::string, kDataSetFileCount + 1> file_names;
  for (int file = 1; file <= kDataSetFileCount; ++file) file_names[file] = "KIRVA_" + std::to_string(file);
  bool read = ForEachSlot(
      path_prefix, std::nullopt,
      [&](int file, std::int32_t number, int type, std::span<const std::uint8_t> record) {
        Table* table = schema.TableOf(type);
        if (!written || table == nullptr) return;
        table->Begin();
        table->cells[0].kind = Cell::Kind::kText;
        table->cells[0].text = file_names[file];
        table->cells[1].kind = Cell::Kind::kInteger;
        table->cells[1].integer = number;
        table->next = 2;
        // The rows of its groups are written as the visit meets them, the record number and ID
        // already in the cells of the row, which is written after.
        RowFiller fields(*table, sink, written);
        VisitRecord(record, type, fields);
        written = written && WriteRow(*table, sink);
      },
      error);
  if (!read) return false;
  if (!written || !sink.Finish(schema.tables())) {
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

bool ExportDataSetToSqlite(const std::string& path_prefix, const std::string& database, std::string& error,
                           const OutputGate& may_put_in_place) {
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
  if (ok && may_put_in_place) ok = may_put_in_place(error);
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

bool ExportDataSetToCsv(const std::string& path_prefix, const std::string& directory, std::string& error,
                        const OutputGate& may_put_in_place) {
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
    // Only tables are replaced: a directory that holds anything else is not the export's. (A
    // link named like a table goes with the old directory as a link; what it names is untouched.)
    for (fs::directory_iterator entry(target, failed), end; !failed && entry != end; entry.increment(failed)) {
      const bool table = entry->is_symlink() || entry->symlink_status().type() == fs::file_type::regular;
      if (!table || entry->path().extension() != ".csv") {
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
  if (ok && may_put_in_place) ok = may_put_in_place(error);
  if (ok) ok = PutDirectoryInPlace(fresh, target, error);
  std::error_code ignored;
  fs::remove_all(fresh, ignored);  // the half-written tables, or the old ones once replaced
  return ok;
}

}  // namespace kirva::storage
