// A directory created beside the named one while a backup or a restore runs (another process, a
// second backup) takes no byte: the run goes on in the directory it was given, whatever alias the
// newcomer would have taken from it. The newcomer appears at one DOS path resolution after
// another, through the DOS layer's resolution hook, so every moment of the run is met.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"
#include "tools/backup/engines/backup_engine.h"
#include "tools/kirvabak/kirvabak_program.h"

namespace kirva::backup {
namespace {

const std::string kVolumeHostName = "KIRVA\u00A0\u00A0\u00A0.BAK";  // KIRVA, three code 255, .BAK

// Resolutions of a run at which the newcomer appears: spread over the whole run, and a few
// picked at random.
std::vector<int> Moments(int count) {
  std::vector<int> moments;
  constexpr int kSpread = 12;
  for (int i = 0; i < kSpread; ++i) moments.push_back(1 + (count - 1) * i / (kSpread - 1));
  std::mt19937 random(25);
  for (int i = 0; i < 6; ++i) moments.push_back(1 + int(random() % unsigned(count)));
  std::sort(moments.begin(), moments.end());
  moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
  return moments;
}

class KirvabakSiblings : public dos::testing::DosTest {
 protected:
  void TearDown() override {
    dos::SetResolutionHook(nullptr);
    DosTest::TearDown();
  }

  void MakeDataSet(const std::string& relative, const std::string& tag) {
    for (const std::string& name : BackupFileList()) {
      const std::string host = name == "BIN\\KIRVACLR.DAT" ? "BIN/KIRVACLR.DAT" : name;
      MakeHostFile(relative + "/" + host, tag + " " + name + std::string(300, 'x'));
    }
  }

  // Every file under `relative` (paths below it) with its bytes.
  std::map<std::string, std::string> Tree(const std::string& relative) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Host(relative))) {
      if (entry.is_regular_file()) {
        files[std::filesystem::relative(entry.path(), Host(relative)).string()] =
            ReadHostFile(std::filesystem::relative(entry.path(), root_).string());
      }
    }
    return files;
  }

  int Kirvabak(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunKirvabak(args, [] { return std::optional<std::string>(); }, out, err);
  }

  // The number of path resolutions `run` makes.
  int CountResolutions(const std::function<void()>& run) {
    int count = 0;
    dos::SetResolutionHook([&] { ++count; });
    run();
    dos::SetResolutionHook(nullptr);
    return count;
  }

  // Runs `run` with `appear` called at its `moment`-th resolution.
  void RunWithNewcomerAt(int moment, const std::function<void()>& appear, const std::function<void()>& run) {
    int seen = 0;
    dos::SetResolutionHook([&] {
      if (++seen == moment) appear();
    });
    run();
    dos::SetResolutionHook(nullptr);
  }

  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(KirvabakSiblings, ADirectoryMadeBesideTheDestinationDuringABackupGetsNothing) {
  MakeDataSet("c/data", "data");
  std::filesystem::create_directories(Host("c/first/backups_scratch"));
  const int count = CountResolutions([&] {
    ASSERT_EQ(Kirvabak({"backup", "--yes", Host("c/data"), Host("c/first/backups_scratch")}), kExitSuccess) << out.str();
  });
  ASSERT_GT(count, 10);
  for (const int moment : Moments(count)) {
    SCOPED_TRACE(moment);
    const std::string place = "c/at" + std::to_string(moment);
    std::filesystem::create_directories(Host(place + "/backups_scratch"));
    RunWithNewcomerAt(
        moment, [&] { MakeHostFile(place + "/backups_production/" + kVolumeHostName, "the set kept there"); },
        [&] {
          EXPECT_EQ(Kirvabak({"backup", "--yes", Host("c/data"), Host(place + "/backups_scratch")}), kExitSuccess)
              << out.str() << err.str();
        });
    EXPECT_EQ(Tree(place + "/backups_production"),
              (std::map<std::string, std::string>{{kVolumeHostName, "the set kept there"}}));
    EXPECT_EQ(Tree(place + "/backups_scratch").count(kVolumeHostName), 1u);
    EXPECT_EQ(Tree(place + "/backups_scratch").size(), 1u);
  }
}

TEST_F(KirvabakSiblings, ADirectoryMadeBesideTheDestinationDuringARestoreGetsNothing) {
  MakeDataSet("c/data", "restored");
  std::filesystem::create_directories(Host("c/set"));
  ASSERT_EQ(Kirvabak({"backup", "--yes", Host("c/data"), Host("c/set")}), kExitSuccess) << out.str();
  const std::map<std::string, std::string> restored = Tree("c/data");
  std::filesystem::create_directories(Host("c/first/datasets_scratch"));
  const int count = CountResolutions([&] {
    ASSERT_EQ(Kirvabak({"restore", "--yes", Host("c/set"), Host("c/first/datasets_scratch")}), kExitSuccess)
        << out.str();
  });
  ASSERT_EQ(Tree("c/first/datasets_scratch"), restored);
  for (const int moment : Moments(count)) {
    SCOPED_TRACE(moment);
    const std::string place = "c/at" + std::to_string(moment);
    std::filesystem::create_directories(Host(place + "/datasets_scratch"));
    MakeDataSet("production", "production");
    const std::map<std::string, std::string> production = Tree("production");
    RunWithNewcomerAt(
        moment, [&] { std::filesystem::copy(Host("production"), Host(place + "/datasets_production"),
                                            std::filesystem::copy_options::recursive); },
        [&] {
          EXPECT_EQ(Kirvabak({"restore", "--yes", Host("c/set"), Host(place + "/datasets_scratch")}), kExitSuccess)
              << out.str() << err.str();
        });
    EXPECT_EQ(Tree(place + "/datasets_production"), production);
    EXPECT_EQ(Tree(place + "/datasets_scratch"), restored);
  }
}

// The destination renamed away during the backup, with a newcomer beside it: the run either
// finished in the renamed directory or fails; the newcomer never gets a byte.
TEST_F(KirvabakSiblings, ADestinationRenamedDuringABackupIsNeverFollowedIntoANewcomer) {
  MakeDataSet("c/data", "data");
  std::filesystem::create_directories(Host("c/first/backups_scratch"));
  const int count = CountResolutions([&] {
    ASSERT_EQ(Kirvabak({"backup", "--yes", Host("c/data"), Host("c/first/backups_scratch")}), kExitSuccess);
  });
  for (const int moment : Moments(count)) {
    SCOPED_TRACE(moment);
    const std::string place = "c/at" + std::to_string(moment);
    std::filesystem::create_directories(Host(place + "/backups_scratch"));
    int exit_code = -1;
    RunWithNewcomerAt(
        moment,
        [&] {
          std::filesystem::rename(Host(place + "/backups_scratch"), Host(place + "/backups_moved"));
          MakeHostFile(place + "/backups_production/" + kVolumeHostName, "the set kept there");
          std::filesystem::create_directories(Host(place + "/backups_scratch_new"));
        },
        [&] { exit_code = Kirvabak({"backup", "--yes", Host("c/data"), Host(place + "/backups_scratch")}); });
    EXPECT_EQ(Tree(place + "/backups_production"),
              (std::map<std::string, std::string>{{kVolumeHostName, "the set kept there"}}));
    EXPECT_TRUE(std::filesystem::is_empty(Host(place + "/backups_scratch_new")));
    if (exit_code == kExitSuccess) {
      EXPECT_EQ(Tree(place + "/backups_moved").count(kVolumeHostName), 1u);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host(place)), {}), 3);
  }
}

// Symbolic links planted under the names a backup and a restore create (the new set's temporary
// name, the set itself, the restore's temporary files) lead to files that are never written.
TEST_F(KirvabakSiblings, LinksPlantedUnderTheNamesTheRunsCreateAreNeverWrittenThrough) {
  MakeDataSet("c/data", "data");
  MakeHostFile("outside/target", "outside");
  std::filesystem::create_directories(Host("c/set"));
  const std::string target = Host("outside/target");
  for (const std::string& name : std::vector<std::string>{"KIRVA\u00A0\u00A0\u00A0.$$$", kVolumeHostName}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(Host("c/set/" + name));
    std::filesystem::create_symlink(target, Host("c/set/" + name));
    EXPECT_EQ(Kirvabak({"backup", "--yes", Host("c/data"), Host("c/set")}), kExitSuccess) << out.str() << err.str();
    EXPECT_EQ(ReadHostFile("outside/target"), "outside");
    EXPECT_FALSE(std::filesystem::is_symlink(Host("c/set/" + kVolumeHostName)));
    EXPECT_FALSE(std::filesystem::exists(Host("c/set/KIRVA\u00A0\u00A0\u00A0.$$$")));
  }
  std::filesystem::create_directories(Host("c/restored"));
  for (const char* name : {"~RESTORE.##1", "~RESTORE.##2", "KIRVA_1.DAT"}) {
    std::filesystem::create_symlink(target, Host(std::string("c/restored/") + name));
  }
  Kirvabak({"restore", "--yes", Host("c/set"), Host("c/restored")});
  EXPECT_EQ(ReadHostFile("outside/target"), "outside");
}

}  // namespace
}  // namespace kirva::backup
