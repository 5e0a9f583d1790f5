// 100 000 records of 64 bytes with two indexes (a 4-byte ID key and a 12-byte name key) inserted
// in one go, 100 000 random exact lookups (alternating between the two keys, each reading its
// record), and one full scan of the name index; beside SQLite doing the same with a table of
// the same records and the same two indexes, one transaction, synchronous off and its page
// cache held to the same 50 000 bytes. Both work in the same directory (memory-backed when the
// host has one). Wall time of each phase, median of a few rounds, ours over SQLite's.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/drive_table.h"

namespace {

// MakeWorkload prints the record index as five digits into a six-byte buffer, so this count can be
// at most 100000 (indexes 0 to 99999). A sixth digit would be cut off, and names could then repeat
// under the unique index.
constexpr int kRecords = 100000;
constexpr int kLookups = 100000;
constexpr int kRounds = 3;
constexpr int kRecordLength = 64;
// Both sides derive their cache limit from this one number: the engine is started with the free
// memory less this amount, SQLite with the same amount in whole KiB.
constexpr int kCacheBytes = 50000;

struct Phases {
  double insert = 0;
  double lookup = 0;
  double scan = 0;
};

// The steady clock never jumps when the system time is adjusted, so a phase cannot come out
// negative or stretched.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The first three vectors run in parallel: position i in each describes the same record, and
// lookups holds such positions. Both runs take it by const reference, so they store and search
// identical data.
struct Workload {
  std::vector<std::string> ids;    // 4-byte big-endian IDs, ascending as records are added
  std::vector<std::string> names;  // 12-byte names in random order
  std::vector<std::array<uint8_t, kRecordLength>> records;
  std::vector<int> lookups;  // record indexes
};

// The fixed seed makes every run build the same records and the same lookup order, which keeps
// results comparable between runs.
Workload MakeWorkload() {
  Workload work;
  std::mt19937 rng(42);
  for (int i = 0; i < kRecords; ++i) {
    int id = 1000 + i;
    // High byte first makes byte-by-byte comparison agree with numeric order. The first ID, 1000,
    // becomes 00 00 03 E8; the zero bytes are part of the key, so it must be handled by length and
    // not as a C string.
    work.ids.push_back({static_cast<char>(id >> 24), static_cast<char>(id >> 16),
                        static_cast<char>(id >> 8), static_cast<char>(id)});
    std::string name;
    // Seven random letters scatter the insertions over the name index, and the five-digit serial
    // appended below makes each name unique even if the letters repeat. 7 + 5 gives the 12 bytes
    // that both indexes expect.
    for (int c = 0; c < 7; ++c) name.push_back(static_cast<char>('A' + rng() % 26));
    char serial[6];
    std::snprintf(serial, sizeof serial, "%05d", i);
    work.names.push_back(name + serial);
    std::array<uint8_t, kRecordLength> record{};
    for (int b = 4; b < kRecordLength; ++b) record[b] = static_cast<uint8_t>(rng());
    work.records.push_back(record);
  }
  for (int i = 0; i < kLookups; ++i) work.lookups.push_back(static_cast<int>(rng() % kRecords));
  return work;
}

bool RunEngine(const Workload& work, const std::string& dir, Phases& out) {
  // Maps K: to the benchmark directory, so the DOS path K:\BENCH used below lands beside the
  // SQLite database.
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, "/"}, {'K', dos::DriveKind::kHost, dir}});
  dos::SetMemorySize(655360);
  kirva::KfStartup(static_cast<int32_t>(dos::FreeMemory()) - kCacheBytes, false);
  std::array<uint8_t, 200> pairs{};
  // The two key lengths sit at bytes 0 and 2, in the order of the index numbers 1 and 2 used in
  // the later calls. They must match the sizes of the ids and names strings.
  pairs[0] = 4;
  pairs[2] = 12;
  kirva::KfCreate("K:\\BENCH", kRecordLength, 2, pairs);
  kirva::KfFileBlock block = nullptr;
  kirva::KfOpen(block, "K:\\BENCH", false, false, false, false);
  if (!kirva::KfOk()) return false;

  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRecords; ++i) {
    int32_t n = 0;
    // The record goes in first because n receives its number, which both key entries then store.
    kirva::KfInsertRecord(block, n, work.records[i]);
    kirva::KfInsertKey(block, 1, n, work.ids[i]);
    kirva::KfInsertKey(block, 2, n, work.names[i]);
    if (!kirva::KfOk()) return false;
  }
  // The flush belongs to the timed phase, as COMMIT does on the SQLite side; otherwise data still
  // held in buffers would not be counted.
  kirva::KfFlush(block);
  out.insert = Seconds(start);

  start = std::chrono::steady_clock::now();
  std::array<uint8_t, kRecordLength> buffer{};
  for (int i = 0; i < kLookups; ++i) {
    int r = work.lookups[i];
    // Even rounds use index 1 (ID) and odd rounds index 2 (name). RunSqlite picks its query by the
    // same parity, so lookup i searches for the same key on both sides.
    int index = 1 + i % 2;
    int32_t n = 0;
    kirva::KfFindExact(block, index, n, index == 1 ? work.ids[r] : work.names[r]);
    kirva::KfReadRecord(block, n, buffer);
    // Comparing the whole record proves that the index led to the right one, not merely that some
    // record was found.
    if (!kirva::KfOk() || buffer != work.records[r]) return false;
  }
  out.lookup = Seconds(start);

  start = std::chrono::steady_clock::now();
  kirva::KfResetCursor(block, 2);
  int count = 0;
  for (;;) {
    int32_t n = 0;
    std::string key;
    kirva::KfStepForward(block, 2, n, key);
    // Running off the end of the index and a real error both end the loop here. The count test at
    // the end tells them apart, since an early stop leaves fewer than kRecords.
    if (!kirva::KfOk()) break;
    ++count;
  }
  out.scan = Seconds(start);
  kirva::KfClose(block);
  kirva::KfShutdown();
  return count == kRecords;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool RunSqlite(const Workload& work, const std::string& dir, Phases& out) {
  std::string path = dir + "/bench.db";
  // Each round needs a new database, as CREATE TABLE would fail on the one left by the round
  // before. Removing a file that does not exist is no error.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  char cache[64];
  // SQLite reads a negative cache_size as KiB instead of pages. 50000 / 1024 gives 48 in integer
  // division, so the limit is 49152 bytes.
  std::snprintf(cache, sizeof cache, "PRAGMA cache_size=-%d", kCacheBytes / 1024);
  bool ok = Exec(db, "PRAGMA synchronous=OFF") && Exec(db, cache) &&
            Exec(db, "CREATE TABLE t(id BLOB, name BLOB, data BLOB)") &&
            Exec(db, "CREATE UNIQUE INDEX t_id ON t(id)") &&
            Exec(db, "CREATE UNIQUE INDEX t_name ON t(name)");
  if (!ok) return false;

  auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t(id, name, data) VALUES(?, ?, ?)", -1, &insert, nullptr);
  // Without an explicit transaction SQLite would commit after each row, and the phase would mostly
  // measure commits.
  Exec(db, "BEGIN");
  for (int i = 0; i < kRecords; ++i) {
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying them. That holds because
    // work is const here and outlives the statement.
    sqlite3_bind_blob(insert, 1, work.ids[i].data(), 4, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, work.names[i].data(), 12, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 3, work.records[i].data(), kRecordLength, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) return false;
    // A statement must be reset before new values can be bound for the next row.
    sqlite3_reset(insert);
  }
  Exec(db, "COMMIT");
  sqlite3_finalize(insert);
  out.insert = Seconds(start);

  start = std::chrono::steady_clock::now();
  sqlite3_stmt* byId = nullptr;
  sqlite3_stmt* byName = nullptr;
  sqlite3_prepare_v2(db, "SELECT data FROM t WHERE id = ?", -1, &byId, nullptr);
  sqlite3_prepare_v2(db, "SELECT data FROM t WHERE name = ?", -1, &byName, nullptr);
  for (int i = 0; i < kLookups; ++i) {
    int r = work.lookups[i];
    sqlite3_stmt* query = i % 2 == 0 ? byId : byName;
    const std::string& key = i % 2 == 0 ? work.ids[r] : work.names[r];
    sqlite3_bind_blob(query, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(query) != SQLITE_ROW) return false;
    // The blob pointer is valid only until the statement is stepped, reset or finalized, so the
    // comparison has to come before the reset.
    if (std::memcmp(sqlite3_column_blob(query, 0), work.records[r].data(), kRecordLength) != 0) return false;
    sqlite3_reset(query);
  }
  sqlite3_finalize(byId);
  sqlite3_finalize(byName);
  out.lookup = Seconds(start);

  start = std::chrono::steady_clock::now();
  sqlite3_stmt* scan = nullptr;
  // INDEXED BY makes the prepare fail if the name index cannot be used, so no other plan is timed
  // by mistake. Name and rowid are both in the index, so the table is not read, matching the
  // engine's scan, which yields a key and a record number.
  sqlite3_prepare_v2(db, "SELECT name, rowid FROM t INDEXED BY t_name ORDER BY name", -1, &scan, nullptr);
  int count = 0;
  while (sqlite3_step(scan) == SQLITE_ROW) ++count;
  sqlite3_finalize(scan);
  out.scan = Seconds(start);
  sqlite3_close(db);
  return count == kRecords;
}

// Works on its own copy, so the caller's round order survives the sort. The list must not be
// empty; with three rounds the result is element 1, and an even count would give the upper of the
// two middle values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string dir = base + "/kfbench";
  // Clears whatever an interrupted or failed run left behind, since the error returns below skip
  // the final cleanup.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Workload work = MakeWorkload();
  // Slots 0, 1 and 2 are insert, lookup and scan, in the same order as the names array further
  // down.
  std::vector<double> ours[3], theirs[3];
  for (int round = 0; round < kRounds; ++round) {
    Phases a, b;
    if (!RunEngine(work, dir, a)) {
      std::fprintf(stderr, "keyed file engine failed: %u\n", kirva::KfErrorCode());
      return 1;
    }
    if (!RunSqlite(work, dir, b)) {
      std::fprintf(stderr, "sqlite failed\n");
      return 1;
    }
    ours[0].push_back(a.insert), ours[1].push_back(a.lookup), ours[2].push_back(a.scan);
    theirs[0].push_back(b.insert), theirs[1].push_back(b.lookup), theirs[2].push_back(b.scan);
  }
  std::filesystem::remove_all(dir);
  const char* names[3] = {"keyed_file_insert", "keyed_file_lookup", "keyed_file_scan"};
  for (int p = 0; p < 3; ++p) {
    std::printf("%s: ours %.3f s, sqlite %.3f s\n", names[p], Median(ours[p]), Median(theirs[p]));
  }
  // This divides one median by the other and is not the median of per-round ratios. Medians of 0.2
  // s and 0.4 s print 0.500; below 1 means the keyed file engine was faster.
  for (int p = 0; p < 3; ++p) std::printf("ratio %s %.3f\n", names[p], Median(ours[p]) / Median(theirs[p]));
  return 0;
}
