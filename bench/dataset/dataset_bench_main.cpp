// 100 000 contributions stored through the data-set layer (each with its two keys) and read back
// by ID in a shuffled order, beside SQLite doing the same: a table of the same 312-byte records
// with a unique index on the ID and one on (member, date, ID), one transaction, synchronous off,
// its page cache held to the same 50 000 bytes. Wall time of each phase, the best of five rounds
// taken in turn with SQLite's (a busy machine only ever adds time, to either side), ours over
// SQLite's. Ends with `ratio` lines.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/storage/data_set/data_set.h"
#include "convert/storage/data_set/record_layouts.h"
#include "convert/kirvadb/sample_data_set.h"
#include "platform/dos/drive_table.h"

namespace {

using namespace kirva::storage;

constexpr int kRecords = 100000;
constexpr int kRounds = 5;
constexpr int kMembers = 2000;
constexpr std::int32_t kFirstDay = 143706;

struct Phases {
  double store = 0;
  double read = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The same records for both sides: member, date and the record bytes, and the read order.
struct Workload {
  std::vector<std::array<std::uint8_t, 312>> records;
  std::vector<std::int32_t> read_order;  // IDs 2..kRecords+1, shuffled
};

Workload MakeWorkload() {
  Workload work;
  SampleRandom random(42);
  std::vector<std::int32_t> funds = {2, 3, 4, 5, 6, 7};
  std::array<std::uint8_t, kRecordBufferSize> buffer{};
  for (int i = 0; i < kRecords; ++i) {
    BuildSampleContribution(buffer, random, 1 + random.Below(kMembers), "Sample", kFirstDay + random.Below(365),
                            funds, kFirstDay);
    std::array<std::uint8_t, 312> record{};
    std::copy_n(buffer.begin(), record.size(), record.begin());
    work.records.push_back(record);
    work.read_order.push_back(i + 2);  // a fresh counter gives IDs from 2 on
  }
  for (int i = kRecords - 1; i > 0; --i) std::swap(work.read_order[i], work.read_order[random.Below(i + 1)]);
  return work;
}

// Memory-backed when the host has it, so that both sides meet the same file system and the
// disk does not decide the race.
std::string FreshDirectory() {
  std::string pattern = std::filesystem::exists("/dev/shm") ? "/dev/shm/kirvabenchXXXXXX" : "/tmp/kirvabenchXXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

bool RunOurs(const Workload& work, Phases& phases) {
  std::string directory = FreshDirectory();
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, directory}});
  bool ok = true;
  {
    DataSetOptions options;
    options.today = kFirstDay;
    options.now = 0;
    options.cache_kilobytes = 0;  // the 50 000 bytes of the DOS heap only, as SQLite's cache
    DataSet ds(options);
    auto start = std::chrono::steady_clock::now();
    ok = ds.DsStart() && ds.DsOpen();
    std::array<std::uint8_t, kRecordBufferSize> buffer{};
    for (const auto& record : work.records) {
      std::copy(record.begin(), record.end(), buffer.begin());
      ok = ok && ds.DsStore(buffer, kContribution);
    }
    ok = ds.DsClose() && ok;
    phases.store = Seconds(start);

    start = std::chrono::steady_clock::now();
    ok = ds.DsOpen() && ok;
    double total = 0;
    for (std::int32_t id : work.read_order) {
      ok = ok && ds.DsReadById(buffer, kContribution, id);
      total += Get(buffer, contribution::kTotal);
    }
    ok = ds.DsClose() && ok && total > 0;
    phases.read = Seconds(start);
    ds.DsStop();
  }
  std::filesystem::remove_all(directory);
  return ok;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool RunSqlite(const Workload& work, Phases& phases) {
  std::string directory = FreshDirectory();
  std::string path = directory + "/contributions.db";
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK;
  auto start = std::chrono::steady_clock::now();
  ok = ok && Exec(db, "PRAGMA synchronous=OFF; PRAGMA cache_size=-49;") &&
       Exec(db, "CREATE TABLE contribution (id INTEGER NOT NULL, member INTEGER, date INTEGER, record BLOB);"
                "CREATE UNIQUE INDEX contribution_id ON contribution(id);"
                "CREATE UNIQUE INDEX contribution_member ON contribution(member, date, id);") &&
       Exec(db, "BEGIN");
  sqlite3_stmt* insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO contribution VALUES (?, ?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
  std::int32_t id = 2;
  for (const auto& record : work.records) {
    if (!ok) break;
    sqlite3_bind_int(insert, 1, id++);
    sqlite3_bind_int(insert, 2, Get(record, contribution::kMemberId));
    sqlite3_bind_int(insert, 3, Get(record, contribution::kDate));
    sqlite3_bind_blob(insert, 4, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  ok = ok && Exec(db, "COMMIT");
  sqlite3_close(db);
  phases.store = Seconds(start);

  start = std::chrono::steady_clock::now();
  db = nullptr;
  ok = ok && sqlite3_open(path.c_str(), &db) == SQLITE_OK && Exec(db, "PRAGMA cache_size=-49;");
  sqlite3_stmt* select = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "SELECT record FROM contribution WHERE id = ?", -1, &select, nullptr) == SQLITE_OK;
  std::array<std::uint8_t, 312> buffer{};
  double total = 0;
  for (std::int32_t wanted : work.read_order) {
    if (!ok) break;
    sqlite3_bind_int(select, 1, wanted);
    ok = sqlite3_step(select) == SQLITE_ROW && sqlite3_column_bytes(select, 0) == 312;
    if (ok) std::copy_n(static_cast<const std::uint8_t*>(sqlite3_column_blob(select, 0)), 312, buffer.begin());
    total += Get(buffer, contribution::kTotal);
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  phases.read = Seconds(start);
  std::filesystem::remove_all(directory);
  return ok && total > 0;
}

double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

int main() {
  Workload work = MakeWorkload();
  std::vector<double> our_store, our_read, their_store, their_read;
  for (int round = 0; round < kRounds; ++round) {
    Phases ours;
    Phases theirs;
    if (!RunOurs(work, ours) || !RunSqlite(work, theirs)) {
      std::fprintf(stderr, "dataset_bench: a run failed\n");
      return 1;
    }
    our_store.push_back(ours.store);
    our_read.push_back(ours.read);
    their_store.push_back(theirs.store);
    their_read.push_back(theirs.read);
  }
  double os = Best(our_store), orr = Best(our_read), ts = Best(their_store), tr = Best(their_read);
  std::printf("store %d contributions: ours %.3f s, sqlite %.3f s\n", kRecords, os, ts);
  std::printf("read them by ID:         ours %.3f s, sqlite %.3f s\n", orr, tr);
  std::printf("ratio dataset_store %.3f\n", os / ts);
  std::printf("ratio dataset_read %.3f\n", orr / tr);
  std::printf("ratio dataset %.3f\n", (os + orr) / (ts + tr));
  return 0;
}
