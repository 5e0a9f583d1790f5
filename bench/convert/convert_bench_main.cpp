// kirvacnv converting a generated version-1 set (10 000 members, 100 000 contributions, with
// their households, groups, attendance, deposits and pledges) in a fresh directory, beside
// SQLite loading the same rows: every version-2 record the conversion wrote, one table per
// record type with the type's keys as unique indexes, one transaction, synchronous off, its
// page cache held to the same 50 000 bytes as the DOS heap's share of the data-set layer's. Wall
// time, the median of three rounds; the peak resident memory of the kirvacnv process. The set is
// generated in a child process and the rows are read only after the conversions, so that a
// forked child starts from a small bench process (a child's peak counts the pages it shares with
// its parent until exec). Then a scale run: beside that set of 10 000 members one of 50 000 (ten
// contributions a member in both), the median of three conversions, to see that the time a
// member stays the same, and beside it SQLite loading the rows of both sets, to show how the
// peer's time a row grows with the same data. Ends with `ratio` lines: the time ours over
// SQLite's, the peak memory over 16 MB, and the time a member at 50 000 over that at 10 000.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "convert/kirvacnv/version1_sample_set.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"
#include "convert/storage/keyed_file/data_file_reader.h"
#include "platform/dos/drive_table.h"

namespace {

namespace fs = std::filesystem;
using namespace kirva;
using namespace kirva::storage;

constexpr int kMembers = 10000;
constexpr int kContributions = 100000;
constexpr int kRounds = 3;
constexpr int kScaleMembers = 50000;
constexpr double kMemoryGoalBytes = 16.0 * 1024 * 1024;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Memory-backed when the host has it, so that both sides meet the same file system.
fs::path FreshDirectory() {
  std::string pattern = fs::exists("/dev/shm") ? "/dev/shm/kirvaconvertXXXXXX" : "/tmp/kirvaconvertXXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

struct ConversionRun {
  double seconds = 0;
  long peak_kilobytes = 0;
  bool ok = false;
};

// The real program in `directory`, its output thrown away; its time and peak resident memory.
ConversionRun RunKirvacnv(const fs::path& program, const fs::path& directory) {
  ConversionRun run;
  std::fflush(stdout);  // the child's freopen would write what is buffered once more
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    setenv("KIRVA_TOKEN", "K2C", 1);
    execl(program.c_str(), program.c_str(), "K2C", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.seconds = Seconds(start);
  run.peak_kilobytes = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(directory / "KIRVA_4.DAT");
  return run;
}

struct Row {
  int type;
  std::vector<std::uint8_t> record;
};

// Every live record of the converted data set, read from its data files.
std::vector<Row> ConvertedRows(const fs::path& directory) {
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, directory.string()}});
  std::vector<Row> rows;
  for (int file = 1; file <= kDataSetFileCount; ++file) {
    DataFileReader reader;
    if (!reader.Open("KIRVA_" + std::to_string(file))) return {};
    std::vector<std::uint8_t> slot(static_cast<std::size_t>(reader.record_length()));
    for (std::int32_t number = 1; number <= reader.allocated(); ++number) {
      if (!reader.Read(number, slot) || Get(slot, header::kEngineLink) != 0) continue;
      std::optional<int> type = TypeOfKind(file, Get(slot, header::kKind));
      if (!type) continue;
      rows.push_back({*type, slot});
    }
  }
  return rows;
}

bool Exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

double LoadIntoSqlite(const std::vector<Row>& rows, bool& ok) {
  fs::path directory = FreshDirectory();
  std::string path = (directory / "converted.db").string();
  sqlite3* db = nullptr;
  ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
  auto start = std::chrono::steady_clock::now();
  ok = ok && Exec(db, "PRAGMA synchronous=OFF; PRAGMA cache_size=-49;");
  std::array<sqlite3_stmt*, kRecordTypeCount> inserts{};
  for (int type = 0; type < kRecordTypeCount && ok; ++type) {
    const RecordTypeInfo& info = TypeInfo(type);
    if (info.key_count == 0) continue;
    std::string table = "t";  // appended, not "t" + ...: GCC 12 warns wrongly of overlapping copies
    table += std::to_string(type);
    std::string sql = "CREATE TABLE " + table + " (key1 BLOB, key2 BLOB, record BLOB);";
    for (int k = 1; k <= info.key_count; ++k) {
      sql += "CREATE UNIQUE INDEX " + table + "_key" + std::to_string(k) + " ON " + table + "(key" + std::to_string(k) + ");";
    }
    ok = Exec(db, sql) &&
         sqlite3_prepare_v2(db, ("INSERT INTO " + table + " VALUES (?, ?, ?)").c_str(), -1, &inserts[type], nullptr) ==
             SQLITE_OK;
  }
  ok = ok && Exec(db, "BEGIN");
  std::array<std::string, 2> keys;
  for (const Row& row : rows) {
    if (!ok) break;
    sqlite3_stmt* insert = inserts[row.type];
    if (insert == nullptr) continue;
    for (int k = 1; k <= 2; ++k) {
      keys[k - 1] = k <= TypeInfo(row.type).key_count ? BuildTypeKey(row.record, row.type, k) : std::string();
      if (keys[k - 1].empty()) {
        sqlite3_bind_null(insert, k);
      } else {
        sqlite3_bind_blob(insert, k, keys[k - 1].data(), static_cast<int>(keys[k - 1].size()), SQLITE_STATIC);
      }
    }
    sqlite3_bind_blob(insert, 3, row.record.data(), static_cast<int>(row.record.size()), SQLITE_STATIC);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  for (sqlite3_stmt* insert : inserts) sqlite3_finalize(insert);
  ok = ok && Exec(db, "COMMIT");
  sqlite3_close(db);
  double seconds = Seconds(start);
  fs::remove_all(directory);
  return seconds;
}

bool WriteSet(const fs::path& source, int members, int contributions) {
  fs::create_directories(source);
  std::fflush(stdout);
  pid_t generator = fork();
  if (generator == 0) {
    dos::SetDriveTable({{'C', dos::DriveKind::kHost, source.string()}});
    conversion::Version1SampleOptions options;
    options.seed = 7;
    options.members = members;
    options.contributions = contributions;
    _exit(conversion::WriteVersion1Sample(conversion::BuildVersion1Sample(options), "") ? 0 : 1);
  }
  int status = 0;
  waitpid(generator, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Converts a fresh copy of `source` `rounds` times; the median time and the largest peak. The
// last round's converted directory is left in `data`.
bool ConvertRounds(const fs::path& program, const fs::path& source, const fs::path& root, const std::string& name,
                   int rounds, double& median, long& peak_kilobytes, fs::path& data) {
  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) {
    if (!data.empty()) fs::remove_all(data);
    data = root / (name + std::to_string(round));
    fs::copy(source, data);
    ConversionRun run = RunKirvacnv(program, data);
    if (!run.ok) return false;
    seconds.push_back(run.seconds);
    peak_kilobytes = std::max(peak_kilobytes, run.peak_kilobytes);
  }
  median = Median(seconds);
  return true;
}

// SQLite loads the rows `kRounds` times; the median time. False when a load failed.
bool LoadRounds(const std::vector<Row>& rows, double& median) {
  std::vector<double> seconds;
  for (int round = 0; round < kRounds; ++round) {
    bool ok = false;
    seconds.push_back(LoadIntoSqlite(rows, ok));
    if (!ok || rows.empty()) return false;
  }
  median = Median(seconds);
  return true;
}

}  // namespace

int main() {
  fs::path root = FreshDirectory();
  fs::path source = root / "V1";
  if (!WriteSet(source, kMembers, kContributions)) {
    std::fprintf(stderr, "convert_bench: writing the version-1 set failed\n");
    return 1;
  }
  // The program in a directory of its own beside the data (its work files go there).
  fs::path program = root / "BIN" / "kirvacnv";
  fs::create_directories(program.parent_path());
  fs::copy_file(KIRVACNV_PROGRAM, program);

  double ours = 0;
  long peak_kilobytes = 0;
  fs::path data;
  if (!ConvertRounds(program, source, root, "DATA", kRounds, ours, peak_kilobytes, data)) {
    std::fprintf(stderr, "convert_bench: kirvacnv failed\n");
    return 1;
  }
  // Before the rows are read, so that the children start from a small bench process. The set
  // above is the scale run's small one; the large one has five times its members and
  // contributions.
  static_assert(kContributions == 10 * kMembers);
  const double small_per_member = ours * 1000 / kMembers;
  fs::path large = root / "SCALE";
  fs::path converted;
  double large_seconds = 0;
  long large_peak = 0;
  if (!WriteSet(large, kScaleMembers, 10 * kScaleMembers) ||
      !ConvertRounds(program, large, root, "SCALEDATA", kRounds, large_seconds, large_peak, converted)) {
    std::fprintf(stderr, "convert_bench: the scale run of %d members failed\n", kScaleMembers);
    return 1;
  }
  fs::remove_all(large);
  const double large_per_member = large_seconds * 1000 / kScaleMembers;
  std::printf("scale: %.3f ms a member at %d members, %.3f ms at %d (%.3f s, peak memory %.1f MB)\n",
              small_per_member, kMembers, large_per_member, kScaleMembers, large_seconds,
              static_cast<double>(large_peak) / 1024);
  std::vector<Row> rows = ConvertedRows(data);
  fs::remove_all(data);
  double median_theirs = 0;
  if (!LoadRounds(rows, median_theirs)) {
    std::fprintf(stderr, "convert_bench: the SQLite load failed\n");
    return 1;
  }
  // The peer's own scaling on the same sets: SQLite loading the rows of the large conversion.
  const std::size_t small_rows = rows.size();
  rows = ConvertedRows(converted);
  fs::remove_all(converted);
  double median_theirs_large = 0;
  if (!LoadRounds(rows, median_theirs_large)) {
    std::fprintf(stderr, "convert_bench: the SQLite load of the scale run failed\n");
    return 1;
  }
  const double sqlite_scale = (median_theirs_large / static_cast<double>(rows.size())) /
                              (median_theirs / static_cast<double>(small_rows));
  std::printf("scale of the SQLite load of the same rows: %.3f s for %zu rows, %.3f a row at %d members over %d\n",
              median_theirs_large, rows.size(), sqlite_scale, kScaleMembers, kMembers);
  rows.clear();
  double peak_bytes = static_cast<double>(peak_kilobytes) * 1024;
  std::printf("convert %d members, %d contributions (%zu version-2 records): kirvacnv %.3f s, sqlite load %.3f s\n",
              kMembers, kContributions, small_rows, ours, median_theirs);
  std::printf("kirvacnv peak memory %.1f MB\n", peak_bytes / (1024 * 1024));

  fs::remove_all(root);
  std::printf("ratio convert %.3f\n", ours / median_theirs);
  std::printf("ratio convert_peak_memory_over_16mb %.3f\n", peak_bytes / kMemoryGoalBytes);
  std::printf("ratio convert_ms_per_member_50k_over_10k %.3f\n", large_per_member / small_per_member);
  return 0;
}
