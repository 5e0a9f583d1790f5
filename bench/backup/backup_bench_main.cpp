// Backup plus verify of a 20 MB data set into a directory, beside `tar` piped into `gzip -6` of
// the same files: wall time (median of three rounds) and the size of what each writes, ours
// over theirs. Ends with `ratio` lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/critical_error.h"
#include "platform/dos/drive_table.h"
#include "tools/backup/engines/backup_engine.h"
#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/restore_engine.h"

namespace {

namespace fs = std::filesystem;
using kirva::ProgressAction;

// Engines with a user interface that never asks: a directory destination needs no disks, and
// the overwrite question does not come up in a fresh directory.
class QuietBackup : public kirva::backup::BackupEngine {
 public:
  bool DiskPrompt(uint16_t) override { return false; }
  int Question(int) override { return kirva::backup::kAnswerYes; }
  void Warning(int) override {}
  bool Progress(ProgressAction, std::string_view) override { return true; }
};

// The verifying side's counterpart: VerifyAll in main runs through this class, so its callbacks
// also have to answer without a user.
class QuietRestore : public kirva::backup::RestoreEngine {
 public:
  bool DiskPrompt(uint16_t) override { return false; }
  void Warning(int) override {}
  bool Progress(ProgressAction, std::string_view) override { return true; }
};

// Record files of a membership data set: fixed-length records of names, addresses, dates and
// amounts with padding, and index pages of sorted keys; 20 MB in all.
void MakeDataSet(const fs::path& dir) {
  fs::create_directories(dir / "BIN");
  // The fixed seed gives each run of the same build the same bytes, so sizes and times of separate
  // runs can be compared.
  std::mt19937 rng(1993);
  const char* names[] = {"ANDERSON", "BAKER", "CARLSON", "DIETRICH", "ERIKSSON", "FISCHER", "GARCIA", "HANSEN"};
  const char* streets[] = {"MAIN ST", "OAK AVENUE", "CHURCH ROAD", "LAKE DRIVE", "MILL LANE"};
  // Paired by position with the names in BackupFileList(), so the list may hold at most these ten
  // entries and its order decides which file gets which size.
  const size_t sizes[] = {6'000'000, 1'500'000, 4'000'000, 1'000'000, 3'500'000, 900'000, 2'000'000, 600'000, 500'000, 4'000};
  size_t k = 0;
  for (const std::string& name : kirva::backup::BackupFileList()) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string bytes;
    const bool index = name.find(".IDX") != std::string::npos;
    uint32_t key = 0;
    while (bytes.size() < sizes[k]) {
      std::string record(index ? 32 : 256, '\0');
      if (index) {
        // Each step adds 1 to 40, so keys rise strictly and never repeat within a file, as in a
        // real sorted index.
        key += 1 + rng() % 40;
        std::snprintf(record.data(), record.size(), "%08u%-12s", key, names[rng() % 8]);
        record[28] = static_cast<char>(rng());
      } else {
        // The fields take 81 characters here, so the random bytes at 120 to 139 never touch them;
        // the rest of the 256 stays zero and compresses well.
        std::snprintf(record.data(), record.size(), "%-20s%-15s%5u %-20s%02u/%02u/%04u %9.2f", names[rng() % 8],
                      names[rng() % 8], static_cast<unsigned>(rng() % 9999), streets[rng() % 5],
                      static_cast<unsigned>(1 + rng() % 12), static_cast<unsigned>(1 + rng() % 28),
                      static_cast<unsigned>(1950 + rng() % 70), (rng() % 100000) / 100.0);
        for (int i = 120; i < 140; ++i) record[i] = static_cast<char>(rng());
      }
      bytes += record;
    }
    // The loop stops at or past the target, so the last record may be cut: 6,000,000 bytes are
    // 23,437 whole records and 128 bytes of the next.
    bytes.resize(sizes[k]);
    std::ofstream(dir / path, std::ios::binary) << bytes;
    ++k;
  }
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so the caller's round order survives the sort. The vector must not be empty; three
// rounds give index 1.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  // The process ID keeps concurrent runs out of each other's files.
  const fs::path root = fs::temp_directory_path() / ("kirva_backup_bench_" + std::to_string(::getpid()));
  fs::create_directories(root / "src");
  fs::create_directories(root / "set");
  MakeDataSet(root / "src");
  // Maps drive C to the scratch root, which the engines' C:\\SRC and C:\\SET paths below depend
  // on.
  dos::SetDriveTable({{'C', dos::DriveKind::kHost, root.string()}});
  dos::CriticalErrorPromptOff prompt_off;

  std::vector<double> ours, theirs;
  bool ok = true;
  for (int round = 0; round < 3; ++round) {
    // Each round starts with an empty set directory, so nothing is left to overwrite and the final
    // size count covers the last round alone.
    fs::remove_all(root / "set");
    fs::create_directories(root / "set");
    double backup_seconds = 0;
    ours.push_back(Seconds([&] {
      // Nested inside the outer timer: the outer value covers backup plus verify, and verify time
      // is the difference of the two.
      backup_seconds = Seconds([&] {
        QuietBackup backup;
        // `ok` comes last in the chain so that an earlier failure sticks while the backup still
        // runs and gets timed.
        ok = backup.Init("C:\\SRC", "C:\\SET", kirva::backup::BackupFileList()) && backup.status().ok() && ok;
      });
      QuietRestore verify;
      verify.Init("C:\\SET");
      verify.ReadSetHeader();
      verify.VerifyAll();
      ok = verify.status().ok() && ok;
    }));
    std::printf("round %d: backup %.3f s, verify %.3f s\n", round, backup_seconds, ours.back() - backup_seconds);
    // The archive lies beside src and set, so tar does not read its own output and the size count
    // of set leaves it out.
    const std::string tar = "tar -cf - -C " + (root / "src").string() + " . | gzip -6 > " + (root / "set.tgz").string();
    theirs.push_back(Seconds([&] { ok = std::system(tar.c_str()) == 0 && ok; }));
  }
  uintmax_t set_bytes = 0;
  for (const auto& e : fs::directory_iterator(root / "set")) set_bytes += e.file_size();
  const uintmax_t tgz_bytes = fs::file_size(root / "set.tgz");
  std::printf("backup+verify %.3f s, %ju bytes; tar|gzip -6 %.3f s, %ju bytes\n", Median(ours), set_bytes,
              Median(theirs), tgz_bytes);
  std::printf("ratio backup_time %.4f\n", Median(ours) / Median(theirs));
  std::printf("ratio backup_size %.4f\n", static_cast<double>(set_bytes) / static_cast<double>(tgz_bytes));
  // With an error code passed, failures of these permission and removal calls do not throw and
  // leave the benchmark's result unchanged.
  std::error_code ignored;
  fs::permissions(root / "set", fs::perms::all, ignored);
  for (const auto& e : fs::directory_iterator(root / "set")) fs::permissions(e.path(), fs::perms::all, ignored);
  fs::remove_all(root, ignored);
  return ok ? 0 : 1;
}
