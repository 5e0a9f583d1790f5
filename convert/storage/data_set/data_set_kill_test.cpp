// Writers killed at random moments: a process that stores records and tells each one it stored,
// and a process that rebuilds a file. Whatever moment the kill comes, the next open of the data
// set (rebuilding what was left in use) finds every record that was reported stored, and every
// record the rebuilt file held before; a rebuild cut short before its new file was whole leaves
// its .SAV beside it, which the open refuses until the half-made file is taken away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include "convert/storage/data_set/data_set_test_support.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/keyed_file_format.h"

namespace kirva::storage::testing {
namespace {

class DataSetKillTest : public DataSetTest {
 protected:
  // Runs `body` in a child whose standard output is a pipe, and kills the child `delay_us`
  // microseconds after its first byte came (or when it ends by itself first). What the child
  // wrote before it died is returned.
  template <typename Body>
  std::vector<std::int32_t> RunAndKill(long delay_us, Body body) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      body(out[1]);
      _exit(0);
    }
    close(out[1]);
    std::vector<std::int32_t> told;
    std::int32_t value = 0;
    if (read(out[0], &value, sizeof value) == sizeof value && value != 0) told.push_back(value);
    timespec pause{delay_us / 1000000, (delay_us % 1000000) * 1000};
    nanosleep(&pause, nullptr);
    kill(child, SIGKILL);
    while (read(out[0], &value, sizeof value) == sizeof value) told.push_back(value);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return told;
  }
};

// Every store that returned is in the data set after the kill, round after round on the same set.
TEST_F(DataSetKillTest, EveryStoreReportedBeforeAKillIsFoundAfterIt) {
  std::mt19937 random(20261103);
  std::set<std::int32_t> reported;
  for (int round = 0; round < 6; ++round) {
    long delay = std::uniform_int_distribution<long>(0, 300000)(random);
    std::vector<std::int32_t> told = RunAndKill(delay, [&](int out) {
      DataSet ds(TestOptions());
      std::int32_t start = 0;
      if (!ds.DsStart() || !ds.DsOpen() || write(out, &start, sizeof start) != sizeof start) _exit(3);
      for (int i = 0; i < 40000; ++i) {
        Record gift = Make(kContribution);
        Set(gift, contribution::kMemberId, 1 + i % 50);
        Set(gift, contribution::kDate, kTestToday + i % 400);
        if (!ds.DsStore(gift, kContribution)) _exit(4);
        std::int32_t id = Get(gift, header::kId);
        if (write(out, &id, sizeof id) != sizeof id) _exit(5);
      }
    });
    reported.insert(told.begin(), told.end());
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(delay) + " us");
    DataSet& ds = Open();  // rebuilds the files left in use
    Record record{};
    int missing = 0;
    for (std::int32_t id : reported) missing += ds.DsReadById(record, kContribution, id) ? 0 : 1;
    EXPECT_EQ(missing, 0) << "of " << reported.size();
    // Nothing else came back: no slot the file had grown by ahead of its records, only the one
    // store a kill may have cut short between its record and its keys.
    const int file = TypeInfo(kContribution).file;
    std::string key;
    std::int32_t number = 0;
    int contributions = 0;
    for (bool ok = ds.DsFirst(kContribution, 2, key, number); ok; ok = ds.DsNext(kContribution, 2, key, number)) {
      ++contributions;
    }
    EXPECT_LE(contributions, static_cast<int>(reported.size()) + round + 1);
    EXPECT_EQ(KfCountRecords(ds.file_block(file)), contributions);
    std::string left_out;
    for (const RebuildLeftOut& out : ds.rebuild_report(file).left_out) {
      left_out += "\n  record " + std::to_string(out.record) + ": " + out.why;
    }
    EXPECT_LE(ds.rebuild_report(file).left_out.size(), 1u) << left_out;
    Close();
  }
  EXPECT_GT(reported.size(), 0u);
}

// A rebuild killed at any moment is taken up again by the next open, and every record is there.
TEST_F(DataSetKillTest, ARebuildKilledAtAnyMomentLosesNoRecord) {
  DataSet& ds = Open(TestOptions());
  std::set<std::int32_t> stored;
  for (int i = 0; i < 4000; ++i) {
    Record gift = Make(kContribution);
    Set(gift, contribution::kMemberId, 1 + i % 70);
    Set(gift, contribution::kDate, kTestToday + i % 300);
    ASSERT_TRUE(ds.DsStore(gift, kContribution));
    stored.insert(Get(gift, header::kId));
  }
  Close();
  std::mt19937 random(5);
  for (int round = 0; round < 5; ++round) {
    Poke("KIRVA_2.DAT", keyed::kDataInUse, 1);  // left in use: the next open rebuilds it
    long delay = std::uniform_int_distribution<long>(0, 150000)(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(delay) + " us");
    RunAndKill(delay, [&](int out) {
      std::int32_t start = 1;
      if (write(out, &start, sizeof start) != sizeof start) _exit(5);
      DataSet rebuilding(TestOptions());
      if (!rebuilding.DsStart() || !rebuilding.DsOpen()) _exit(3);
      rebuilding.DsClose();
      rebuilding.DsStop();
    });
    // Cut short before the new file was whole, the rebuild leaves the .SAV beside it and the open
    // refuses both (10465); taking the half-made .DAT away, as the message asks, rebuilds again.
    {
      DataSet probe(TestOptions());
      ASSERT_TRUE(probe.DsStart());
      if (!probe.DsOpen()) {
        ASSERT_EQ(probe.error_code(), kKfRebuildBothFiles);
        ASSERT_TRUE(Exists("KIRVA_2.SAV"));
        std::filesystem::remove(Host("KIRVA_2.DAT"));
      } else {
        probe.DsClose();
      }
      probe.DsStop();
    }
    DataSet& again = Open();
    Record record{};
    int missing = 0;
    for (std::int32_t id : stored) missing += again.DsReadById(record, kContribution, id) ? 0 : 1;
    EXPECT_EQ(missing, 0);
    std::string key;
    std::int32_t number = 0;
    int count = 0;
    for (bool ok = again.DsFirst(kContribution, 2, key, number); ok; ok = again.DsNext(kContribution, 2, key, number)) ++count;
    EXPECT_EQ(count, static_cast<int>(stored.size()));
    Close();
  }
}

}  // namespace
}  // namespace kirva::storage::testing
