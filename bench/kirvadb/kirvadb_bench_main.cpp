// kirvadb on a sample data set of 100 000 members (with their households, contributions, pledges,
// attendance and relations): `kirvadb check` and `kirvadb export DIR FILE.sqlite` as a user runs
// them, each its own process, with its wall time and peak resident memory; beside a plain SQLite
// load of the very rows the export wrote: the same tables, one prepared insert per table in one
// transaction with synchronous and the journal off, then the same indexes (the rows are read from
// the export into memory first, outside the timing). The median of three rounds each.
// Ends with `ratio` lines: check's peak memory over 32 MB, export's time over the load's.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMembers = 100000;
constexpr int kRounds = 3;
constexpr double kCheckMemoryGoalBytes = 32.0 * 1024 * 1024;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Memory-backed when the host has it, so that both sides meet the same file system.
fs::path FreshDirectory() {
  std::string pattern = fs::exists("/dev/shm") ? "/dev/shm/kirvadbbenchXXXXXX" : "/tmp/kirvadbbenchXXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

struct ProgramRun {
  double seconds = 0;
  double peak_bytes = 0;
  bool ok = false;
};

// kirvadb with `args`, its output thrown away.
ProgramRun RunKirvadb(std::vector<std::string> args) {
  ProgramRun run;
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    std::vector<char*> argv{const_cast<char*>(KIRVADB_PROGRAM)};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(KIRVADB_PROGRAM, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.seconds = Seconds(start);
  run.peak_bytes = static_cast<double>(usage.ru_maxrss) * 1024;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

bool Exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

// One table of the export as it was written: its statement, its rows packed one value after the
// other (a type byte, then 8 bytes of number or a length and the text), and its indexes.
struct TableRows {
  std::string name;
  std::string create;
  int columns = 0;
  std::string packed;
  std::size_t rows = 0;
  std::vector<std::string> indexes;
};

std::vector<TableRows> ReadExport(const std::string& file) {
  std::vector<TableRows> tables;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {};
  sqlite3_stmt* list = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1, &list, nullptr);
  while (sqlite3_step(list) == SQLITE_ROW) {
    TableRows table;
    table.name = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
    table.create = reinterpret_cast<const char*>(sqlite3_column_text(list, 1));
    tables.push_back(table);
  }
  sqlite3_finalize(list);
  for (TableRows& table : tables) {
    sqlite3_stmt* indexes = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? ORDER BY rowid", -1,
                       &indexes, nullptr);
    sqlite3_bind_text(indexes, 1, table.name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(indexes) == SQLITE_ROW) {
      table.indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(indexes, 0)));
    }
    sqlite3_finalize(indexes);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, ("SELECT * FROM " + table.name).c_str(), -1, &rows, nullptr);
    table.columns = sqlite3_column_count(rows);
    while (sqlite3_step(rows) == SQLITE_ROW) {
      ++table.rows;
      for (int c = 0; c < table.columns; ++c) {
        const int type = sqlite3_column_type(rows, c);
        table.packed += static_cast<char>(type);
        if (type == SQLITE_INTEGER) {
          std::int64_t value = sqlite3_column_int64(rows, c);
          table.packed.append(reinterpret_cast<const char*>(&value), sizeof value);
        } else if (type == SQLITE_FLOAT) {
          double value = sqlite3_column_double(rows, c);
          table.packed.append(reinterpret_cast<const char*>(&value), sizeof value);
        } else if (type == SQLITE_TEXT) {
          std::uint32_t length = static_cast<std::uint32_t>(sqlite3_column_bytes(rows, c));
          table.packed.append(reinterpret_cast<const char*>(&length), sizeof length);
          table.packed.append(reinterpret_cast<const char*>(sqlite3_column_text(rows, c)), length);
        }
      }
    }
    sqlite3_finalize(rows);
  }
  sqlite3_close(db);
  return tables;
}

// The plain load: the seconds it takes, or a negative number when it fails.
double LoadIntoSqlite(const std::vector<TableRows>& tables, const fs::path& file) {
  fs::remove(file);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return -1;
  auto start = std::chrono::steady_clock::now();
  bool ok = Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
  for (const TableRows& table : tables) {
    ok = ok && Exec(db, table.create);
    std::string insert = "INSERT INTO " + table.name + " VALUES (";
    for (int c = 0; c < table.columns; ++c) insert += c ? ", ?" : "?";
    sqlite3_stmt* statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &statement, nullptr) == SQLITE_OK;
    const char* at = table.packed.data();
    for (std::size_t row = 0; ok && row < table.rows; ++row) {
      for (int c = 1; c <= table.columns; ++c) {
        const int type = *at++;
        if (type == SQLITE_INTEGER) {
          std::int64_t value;
          std::memcpy(&value, at, sizeof value);
          at += sizeof value;
          sqlite3_bind_int64(statement, c, value);
        } else if (type == SQLITE_FLOAT) {
          double value;
          std::memcpy(&value, at, sizeof value);
          at += sizeof value;
          sqlite3_bind_double(statement, c, value);
        } else if (type == SQLITE_TEXT) {
          std::uint32_t length;
          std::memcpy(&length, at, sizeof length);
          at += sizeof length;
          sqlite3_bind_text(statement, c, at, static_cast<int>(length), SQLITE_STATIC);
          at += length;
        } else {
          sqlite3_bind_null(statement, c);
        }
      }
      ok = sqlite3_step(statement) == SQLITE_DONE;
      sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
  }
  for (const TableRows& table : tables) {
    for (const std::string& index : table.indexes) ok = ok && Exec(db, index);
  }
  ok = ok && Exec(db, "COMMIT");
  sqlite3_close(db);
  return ok ? Seconds(start) : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  fs::path root = FreshDirectory();
  if (root.empty()) return 1;
  const std::string set = (root / "set").string();
  const std::string database = (root / "export.sqlite").string();
  if (!RunKirvadb({"sample", set, "--members", std::to_string(kMembers), "--seed", "1"}).ok) {
    std::fprintf(stderr, "kirvadb_bench: kirvadb sample failed\n");
    return 1;
  }
  std::vector<double> check_seconds, export_seconds, load_seconds;
  double check_peak = 0, export_peak = 0;
  for (int round = 0; round < kRounds; ++round) {
    ProgramRun check = RunKirvadb({"check", set});
    ProgramRun exported = RunKirvadb({"export", set, database, "--force"});
    if (!check.ok || !exported.ok) {
      std::fprintf(stderr, "kirvadb_bench: kirvadb %s failed\n", check.ok ? "export" : "check");
      return 1;
    }
    check_seconds.push_back(check.seconds);
    export_seconds.push_back(exported.seconds);
    check_peak = std::max(check_peak, check.peak_bytes);
    export_peak = std::max(export_peak, exported.peak_bytes);
  }
  std::vector<TableRows> tables = ReadExport(database);
  std::size_t rows = 0;
  for (const TableRows& table : tables) rows += table.rows;
  for (int round = 0; round < kRounds; ++round) {
    double seconds = LoadIntoSqlite(tables, root / "load.sqlite");
    if (seconds < 0 || rows == 0) {
      std::fprintf(stderr, "kirvadb_bench: the SQLite load failed\n");
      return 1;
    }
    load_seconds.push_back(seconds);
  }
  fs::remove_all(root);
  const double mb = 1024.0 * 1024.0;
  std::printf("kirvadb on %d members (%zu rows in %zu tables)\n", kMembers, rows, tables.size());
  std::printf("check %.3f s, peak memory %.1f MB\n", Median(check_seconds), check_peak / mb);
  std::printf("export %.3f s, peak memory %.1f MB; sqlite load of the same rows %.3f s\n", Median(export_seconds),
              export_peak / mb, Median(load_seconds));
  std::printf("ratio check_peak_memory_over_32mb %.3f\n", check_peak / kCheckMemoryGoalBytes);
  std::printf("ratio export_over_sqlite_load %.3f\n", Median(export_seconds) / Median(load_seconds));
  return 0;
}
