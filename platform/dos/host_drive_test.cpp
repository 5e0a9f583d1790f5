// Long host names through the DOS calls: each is seen under an alias of its own, every call
// given an alias reaches exactly that host entry, and a name that is no entry's name or alias
// (a long name cut to 8.3) reaches none. Free space is that of the file system holding the path.
#include "platform/dos/host_drive.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <string>
#include <vector>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"

namespace dos {
namespace {

using testing::Bytes;

class HostDriveNames : public testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    MakeHostFile("c/x/datasets_production/KIRVA_1.DAT", "production");
    std::filesystem::create_directories(Host("c/x/datasets_scratch"));
    std::filesystem::create_directories(Host("c/x/SHORT"));
  }

  std::vector<std::string> Names(std::string_view pattern, uint8_t mask = kAttrDirectory) {
    std::vector<std::string> names;
    const auto found = FindAll(pattern, mask);
    for (const DirEntry& entry : found.value) names.push_back(entry.name);
    return names;
  }

  DosError WriteDos(const std::string& path, const std::string& text) {
    File file;
    if (const DosError e = file.Create(path); e != kOk) return e;
    return file.Write(Bytes(text)).error;
  }
};

TEST_F(HostDriveNames, TwoLongDirectoriesWithOnePrefixAreTwoDosDirectories) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Names("C:\\X\\*.*"), (V{".", "..", "DATASE~1", "DATASE~2", "SHORT"}));
  EXPECT_EQ(Names("C:\\X\\*.*"), (V{".", "..", "DATASE~1", "DATASE~2", "SHORT"}));  // the same while nothing changes
  EXPECT_EQ(Names("C:\\X\\DATASE~?"), (V{"DATASE~1", "DATASE~2"}));

  // Each alias reaches its own directory.
  EXPECT_EQ(ReadDos("C:\\X\\DATASE~1\\KIRVA_1.DAT"), "production");
  EXPECT_EQ(ReadDos("C:\\X\\DATASE~2\\KIRVA_1.DAT"), "(none)");
  ASSERT_EQ(WriteDos("C:\\X\\datase~2\\KIRVA_1.DAT", "scratch"), kOk);
  EXPECT_EQ(ReadHostFile("c/x/datasets_scratch/KIRVA_1.DAT"), "scratch");
  EXPECT_EQ(ReadHostFile("c/x/datasets_production/KIRVA_1.DAT"), "production");
  ASSERT_EQ(ChangeDirectory("C:\\X\\DATASE~2"), kOk);
  EXPECT_EQ(GetCurrentDirectory().value, "C:\\X\\DATASE~2");
  ASSERT_EQ(WriteDos("NEW.DAT", "new"), kOk);
  EXPECT_TRUE(HostExists("c/x/datasets_scratch/NEW.DAT"));
  ASSERT_EQ(ChangeDirectory("C:\\"), kOk);

  // The long name cut to 8.3 is no entry's name: it reaches neither directory.
  EXPECT_EQ(ReadDos("C:\\X\\DATASETS\\KIRVA_1.DAT"), "(none)");
  EXPECT_EQ(CreateFile("C:\\X\\DATASETS\\KIRVA_1.DAT").error, kPathNotFound);
  EXPECT_EQ(ChangeDirectory("C:\\X\\datasets_scratch"), kPathNotFound);
  EXPECT_EQ(GetFileAttributes("C:\\X\\DATASETS").error, kFileNotFound);

  // An alias is a name that exists: making a file or a directory of that name is refused.
  EXPECT_EQ(MakeDirectory("C:\\X\\DATASE~1"), kAccessDenied);
  EXPECT_EQ(CreateFile("C:\\X\\DATASE~1").error, kAccessDenied);
  EXPECT_EQ(RenameFile("C:\\X\\SHORT", "C:\\X\\DATASE~2"), kAccessDenied);
  EXPECT_EQ(ReadHostFile("c/x/datasets_production/KIRVA_1.DAT"), "production");

  // The cut name is free to be made; it is a directory of its own and the aliases stay.
  ASSERT_EQ(MakeDirectory("C:\\X\\DATASETS"), kOk);
  EXPECT_TRUE(HostExists("c/x/DATASETS"));
  EXPECT_EQ(Names("C:\\X\\*.*"), (V{".", "..", "DATASETS", "DATASE~1", "DATASE~2", "SHORT"}));
  EXPECT_EQ(ReadDos("C:\\X\\DATASE~1\\KIRVA_1.DAT"), "production");

  // Host paths become the DOS paths that reach them.
  EXPECT_EQ(DosPathOfHostPath(Host("c/x/datasets_production")), "C:\\X\\DATASE~1");
  EXPECT_EQ(DosPathOfHostPath(Host("c/x/datasets_scratch")), "C:\\X\\DATASE~2");
  EXPECT_EQ(DosPathOfHostPath(Host("c/x/datasets_scratch/NEW.DAT")), "C:\\X\\DATASE~2\\NEW.DAT");
  EXPECT_EQ(DosPathOfHostPath(Host("c/x/DATASETS")), "C:\\X\\DATASETS");
  EXPECT_FALSE(DosPathOfHostPath(Host("c/x/datasets_nowhere")));
}

TEST_F(HostDriveNames, LongFileNamesAndNamesAlikeButForCase) {
  MakeHostFile("c/membership_data/report_2024.txt", "2024");
  MakeHostFile("c/membership_data/report_2025.txt", "2025");
  MakeHostFile("c/membership_data/Notes.txt", "mixed");
  MakeHostFile("c/membership_data/NOTES.TXT", "upper");
  using V = std::vector<std::string>;
  EXPECT_EQ(Names("C:\\M*.*"), (V{"MEMBER~1"}));
  EXPECT_EQ(Names("C:\\MEMBER~1\\*.*", 0), (V{"NOTES.TXT", "NOTES~1.TXT", "REPORT~1.TXT", "REPORT~2.TXT"}));
  EXPECT_EQ(ReadDos("C:\\MEMBER~1\\REPORT~1.TXT"), "2024");
  EXPECT_EQ(ReadDos("C:\\MEMBER~1\\REPORT~2.TXT"), "2025");
  EXPECT_EQ(ReadDos("C:\\MEMBER~1\\NOTES.TXT"), "upper");
  EXPECT_EQ(ReadDos("C:\\MEMBER~1\\NOTES~1.TXT"), "mixed");

  // Creating over an alias overwrites exactly the file it names.
  ASSERT_EQ(WriteDos("C:\\MEMBER~1\\REPORT~2.TXT", "new 2025"), kOk);
  EXPECT_EQ(ReadHostFile("c/membership_data/report_2025.txt"), "new 2025");
  EXPECT_EQ(ReadHostFile("c/membership_data/report_2024.txt"), "2024");
  // The name cut to 8.3 is a new file beside the long ones.
  ASSERT_EQ(WriteDos("C:\\MEMBER~1\\REPORT_2.TXT", "short"), kOk);
  EXPECT_EQ(ReadHostFile("c/membership_data/REPORT_2.TXT"), "short");
  EXPECT_EQ(ReadHostFile("c/membership_data/report_2024.txt"), "2024");
  EXPECT_EQ(ReadDos("C:\\MEMBER~1\\REPORT~1.TXT"), "2024");

  ASSERT_EQ(RenameFile("C:\\MEMBER~1\\NOTES~1.TXT", "C:\\MEMBER~1\\MIXED.TXT"), kOk);
  EXPECT_EQ(ReadHostFile("c/membership_data/MIXED.TXT"), "mixed");
  EXPECT_EQ(ReadHostFile("c/membership_data/NOTES.TXT"), "upper");
  ASSERT_EQ(DeleteFile("C:\\MEMBER~1\\REPORT~1.TXT"), kOk);
  EXPECT_FALSE(HostExists("c/membership_data/report_2024.txt"));
  EXPECT_TRUE(HostExists("c/membership_data/report_2025.txt"));
}

// Free space is asked of the file system that holds the directory, not of the drive's root.
TEST_F(HostDriveNames, FreeSpaceOfTheFileSystemHoldingThePath) {
  const std::string other = "/dev/shm";
  struct stat root_stat {}, other_stat {};
  if (stat("/", &root_stat) != 0 || stat(other.c_str(), &other_stat) != 0 || root_stat.st_dev == other_stat.st_dev) {
    GTEST_SKIP() << other << " is not a file system of its own here";
  }
  char pattern[] = "/dev/shm/kirvafreeXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string place = pattern;
  std::filesystem::create_directories(place + "/restore_destination");
  SetDriveTable({{'C', DriveKind::kHost, "/"}});
  const auto dos_path = DosPathOfHostPath(place + "/restore_destination");
  ASSERT_TRUE(dos_path);

  struct statvfs other_vfs {}, root_vfs {};
  ASSERT_EQ(statvfs(other.c_str(), &other_vfs), 0);
  ASSERT_EQ(statvfs("/", &root_vfs), 0);
  const auto at = GetDiskSpaceAt(*dos_path);
  ASSERT_TRUE(at.ok());
  EXPECT_EQ(at.value.total_bytes, uint64_t(other_vfs.f_blocks) * other_vfs.f_frsize);
  EXPECT_EQ(GetDiskSpace('C').value.total_bytes, uint64_t(root_vfs.f_blocks) * root_vfs.f_frsize);
  // A directory not made yet counts as the nearest one that exists.
  EXPECT_EQ(GetDiskSpaceAt(*dos_path + "\\NOT\\YET").value.total_bytes, at.value.total_bytes);
  // The free figure as a long, and a "disk full" fault still counts.
  const auto free = DiskFreeAt(*dos_path);
  ASSERT_TRUE(free.ok());
  EXPECT_EQ(uint64_t(free.value), std::min<uint64_t>(at.value.free_bytes, 0x7FFFFFFF));
  DriveFaults faults;
  faults.full_after_bytes = 1000;
  ASSERT_EQ(SetDriveFaults('C', faults), kOk);
  EXPECT_EQ(DiskFreeAt(*dos_path).value, 1000);
  ClearDriveFaults('C');
  EXPECT_EQ(DiskFreeAt("Q:\\").error, kInvalidDrive);
  std::filesystem::remove_all(place);
}

}  // namespace
}  // namespace dos
