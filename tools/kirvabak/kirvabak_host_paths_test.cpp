// Host paths given to kirvabak reach exactly the directories they name: beside another directory
// whose name starts alike a backup, a restore and the set it leaves touch only the named one.
// The free space a restore checks is that of the destination's file system.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/host_drive.h"
#include "tools/backup/engines/backup_engine.h"
#include "tools/kirvabak/kirvabak_program.h"

namespace kirva::backup {
namespace {

const std::string kVolumeHostName = "KIRVA\u00A0\u00A0\u00A0.BAK";  // KIRVA, three code 255, .BAK

class KirvabakHostPaths : public dos::testing::DosTest {
 protected:
  // The data set's files under `relative`, each holding `tag` and its name.
  void MakeDataSet(const std::string& relative, const std::string& tag) {
    for (const std::string& name : BackupFileList()) {
      const std::string host = name == "BIN\\KIRVACLR.DAT" ? "BIN/KIRVACLR.DAT" : name;
      MakeHostFile(relative + "/" + host, tag + " " + name + std::string(300, 'x'));
    }
  }

  int Kirvabak(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunKirvabak(args, [] { return std::optional<std::string>(); }, out, err);
  }

  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(KirvabakHostPaths, EachDirectoryOfOnePrefixIsReachedItself) {
  MakeDataSet("c/data", "first");
  MakeDataSet("c/x/datasets_production", "production");
  std::filesystem::create_directories(Host("c/x/datasets_scratch"));
  std::filesystem::create_directories(Host("c/x/backups_2024"));
  std::filesystem::create_directories(Host("c/x/backups_2025"));

  ASSERT_EQ(Kirvabak({"backup", "--yes", Host("c/data"), Host("c/x/backups_2024")}), kExitSuccess) << out.str() << err.str();
  const std::string set_2024 = ReadHostFile("c/x/backups_2024/" + kVolumeHostName);
  ASSERT_FALSE(set_2024.empty());
  EXPECT_FALSE(HostExists("c/x/backups_2025/" + kVolumeHostName));

  // A later backup into backups_2025 leaves the set in backups_2024 as it was.
  MakeDataSet("c/data", "second");
  ASSERT_EQ(Kirvabak({"backup", "--yes", Host("c/data"), Host("c/x/backups_2025")}), kExitSuccess) << out.str() << err.str();
  EXPECT_EQ(ReadHostFile("c/x/backups_2024/" + kVolumeHostName), set_2024);
  ASSERT_TRUE(HostExists("c/x/backups_2025/" + kVolumeHostName));
  EXPECT_NE(ReadHostFile("c/x/backups_2025/" + kVolumeHostName), set_2024);

  // The restore fills datasets_scratch; datasets_production keeps every byte.
  ASSERT_EQ(Kirvabak({"restore", "--yes", Host("c/x/backups_2024"), Host("c/x/datasets_scratch")}), kExitSuccess)
      << out.str() << err.str();
  EXPECT_NE(out.str().find("Restore was successful."), std::string::npos) << out.str();
  for (const std::string& name : BackupFileList()) {
    const std::string host = name == "BIN\\KIRVACLR.DAT" ? "BIN/KIRVACLR.DAT" : name;
    EXPECT_EQ(ReadHostFile("c/x/datasets_scratch/" + host), "first " + name + std::string(300, 'x')) << name;
    EXPECT_EQ(ReadHostFile("c/x/datasets_production/" + host), "production " + name + std::string(300, 'x')) << name;
  }
  EXPECT_FALSE(HostExists("c/x/DATASETS"));
  EXPECT_FALSE(HostExists("c/x/BACKUPS_"));

  // A directory whose name has blanks is reached under its alias.
  std::filesystem::create_directories(Host("c/x/my backups"));
  EXPECT_EQ(Kirvabak({"backup", "--yes", Host("c/data"), Host("c/x/my backups")}), kExitSuccess) << err.str();
  EXPECT_TRUE(HostExists("c/x/my backups/" + kVolumeHostName));

  // One whose name DOS cannot hold even so is refused with its path; nothing is written.
  const std::string unnamed = "c/x/backups \u20AC";  // the euro sign is not in code page 437
  std::filesystem::create_directories(Host(unnamed));
  EXPECT_EQ(Kirvabak({"backup", "--yes", Host("c/data"), Host(unnamed)}), kExitFailure);
  EXPECT_NE(err.str().find(Host(unnamed)), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("no DOS name"), std::string::npos) << err.str();
  EXPECT_TRUE(std::filesystem::is_empty(Host(unnamed)));

  // A path that is not there names the first name missing on its way, or the file in the way.
  MakeHostFile("c/x/plain", "a file");
  for (const auto& [path, cause] : {std::pair{Host("c/x/gone/deeper"), Host("c/x/gone") + ": no such file or directory"},
                                    std::pair{Host("c/x/plain/deeper"), Host("c/x/plain") + ": not a directory"}}) {
    EXPECT_EQ(Kirvabak({"backup", path, Host("c/x/backups_2025")}), kExitFailure);
    EXPECT_EQ(err.str(), "kirvabak: " + cause + "\n");
  }
}

// C: as a host directory with a small file system mounted at \SMALL: a restore there is
// refused for want of space although the drive's own file system has plenty.
class SmallMountDrive : public dos::HostDrive {
 public:
  using HostDrive::HostDrive;
  dos::DosResult<dos::DiskSpace> FreeSpaceAt(const dos::DosPath& directory) override {
    auto space = HostDrive::FreeSpaceAt(directory);
    if (space.ok() && !directory.names.empty() && directory.names.front() == "SMALL") space.value.free_bytes = 4096;
    return space;
  }
};

TEST_F(KirvabakHostPaths, RestoreChecksTheFreeSpaceOfTheDestinationsFileSystem) {
  MakeDataSet("c/data", "first");
  std::filesystem::create_directories(Host("c/small/place"));
  std::filesystem::create_directories(Host("c/large"));
  ASSERT_EQ(Kirvabak({"backup", "--yes", "C:\\DATA", "D:\\"}), kExitSuccess) << out.str();
  dos::DriveData data;
  data.drive_number = 2;
  dos::MountDrive('C', std::make_shared<SmallMountDrive>(Host("c"), data, false));
  ASSERT_GT(dos::DiskFree('C').value, 1 << 20);

  EXPECT_EQ(Kirvabak({"restore", "--yes", "D:\\", "C:\\SMALL\\PLACE"}), kExitFailure);
  EXPECT_NE(err.str().find("Not enough free disk space on destination."), std::string::npos) << err.str();
  EXPECT_TRUE(std::filesystem::is_empty(Host("c/small/place")));
  EXPECT_EQ(Kirvabak({"restore", "--yes", "D:\\", "C:\\LARGE"}), kExitSuccess) << out.str();
  EXPECT_TRUE(HostExists("c/large/KIRVA_1.DAT"));
}

}  // namespace
}  // namespace kirva::backup
