// kirvacnv killed at random moments while its data files hold their writes back: the version-1
// files put back from the keep directory, the next run converts them into the very data set an
// unbroken run makes (every kirvadb dump line, but the time of day the data set was written).
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "convert/kirvacnv/kirvacnv_test_support.h"
#include "convert/kirvacnv/version1_sample_set.h"

namespace kirva::conversion::testing {
namespace {

class KirvacnvKillTest : public KirvacnvTest {
 protected:
  // Starts kirvacnv in DATA, its output thrown away, and kills it after `delay_us` microseconds
  // unless it ended first.
  void RunAndKill(long delay_us) {
    pid_t child = fork();
    if (child == 0) {
      if (chdir(data_.c_str()) != 0 || freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
      unsetenv("KIRVA_TOKEN");
      std::string program = (bin_ / "kirvacnv").string();
      execl(program.c_str(), program.c_str(), "K2C", static_cast<char*>(nullptr));
      _exit(127);
    }
    timespec pause{delay_us / 1000000, (delay_us % 1000000) * 1000};
    nanosleep(&pause, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
  }

  static bool Completed(const ProgramRun& run) {
    return run.output.find("\nConversion of version 1 data to version 2 data - COMPLETED.\n") != std::string::npos;
  }

  // The dump of the converted set without the time of day in Default record 1.
  std::vector<nlohmann::json> Converted() {
    std::vector<nlohmann::json> records = CheckedDump();
    for (nlohmann::json& record : records) {
      if (record["type"] == "Default" && record["record"] == 1) {
        record.erase("data_set_time");
        record.erase("bytes");
      }
    }
    return records;
  }

  void PutBack(const std::map<std::string, std::vector<std::uint8_t>>& version1) {
    for (const auto& entry : fs::directory_iterator(data_)) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : version1) {
      std::ofstream out(data_ / name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
};

TEST_F(KirvacnvKillTest, ARunKilledAtAnyMomentAndRunAgainGivesTheSameDataSet) {
  Version1SampleOptions options;
  options.seed = 3;
  options.members = 150;
  options.contributions = 1500;
  ASSERT_TRUE(WriteVersion1Sample(BuildVersion1Sample(options), ""));
  const auto version1 = FilesIn(data_);

  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Completed(Convert()));
  const long whole_us = static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
  const std::vector<nlohmann::json> unbroken = Converted();
  ASSERT_FALSE(unbroken.empty());

  std::mt19937 random(41);
  for (int round = 0; round < 5; ++round) {
    PutBack(version1);
    long delay = std::uniform_int_distribution<long>(0, whole_us)(random);
    SCOPED_TRACE("killed after " + std::to_string(delay) + " of " + std::to_string(whole_us) + " us");
    RunAndKill(delay);
    // Put back as the program advises: the files kept so far return to the data directory.
    if (fs::is_directory(data_ / "V1KEEP")) {
      for (const auto& entry : fs::directory_iterator(data_ / "V1KEEP")) {
        fs::rename(entry.path(), data_ / entry.path().filename());
      }
    }
    ASSERT_TRUE(Completed(Convert()));
    EXPECT_EQ(FilesIn(data_ / "V1KEEP"), version1);
    std::vector<nlohmann::json> again = Converted();
    ASSERT_EQ(again.size(), unbroken.size());
    for (std::size_t i = 0; i < again.size(); ++i) ASSERT_EQ(again[i], unbroken[i]) << i;
  }
}

}  // namespace
}  // namespace kirva::conversion::testing
