// What the DOS calls do with names another process changes under them and with names that are
// links or look like devices: a DOS name once handed out keeps naming its host entry for the run;
// a file is never created through a symbolic link in its own name; a host file named like a
// device is that file.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/dos_test_fixture.h"

namespace dos {
namespace {

using testing::Bytes;

class FileCreation : public testing::DosTest {
 protected:
  DosError WriteDos(const std::string& path, const std::string& text) {
    File file;
    if (const DosError e = file.Create(path); e != kOk) return e;
    if (const DosError e = file.Write(Bytes(text)).error; e != kOk) return e;
    return file.Close();
  }
  // c/data/datasets_scratch seen as DATASE~1 (its DOS path goes to `dos_path`), then a sibling
  // that sorts before it appears: a file written through the alias still reaches the first.
  void WriteThroughAliasBesideNewSibling(std::optional<std::string>* dos_path) {
    *dos_path = DosPathOfHostPath(Host("c/data/datasets_scratch"));
    ASSERT_EQ(*dos_path, "C:\\DATA\\DATASE~1");
    // A sibling that sorts before it appears: in a fresh run it would be DATASE~1.
    MakeHostFile("c/data/datasets_production/KIRVA_1.DAT", "production");
    ASSERT_EQ(WriteDos(**dos_path + "\\KIRVA_1.DAT", "scratch"), kOk);
    EXPECT_EQ(ReadHostFile("c/data/datasets_scratch/KIRVA_1.DAT"), "scratch");
    EXPECT_EQ(ReadHostFile("c/data/datasets_production/KIRVA_1.DAT"), "production");
  }
  bool IsLink(const std::string& relative) const {
    struct stat st {};
    return lstat(Host(relative).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
};

TEST_F(FileCreation, AnAliasHandedOutKeepsNamingItsEntryWhateverAppearsBeside) {
  std::filesystem::create_directories(Host("c/data/datasets_scratch"));
  std::optional<std::string> dos_path;
  ASSERT_NO_FATAL_FAILURE(WriteThroughAliasBesideNewSibling(&dos_path));
  EXPECT_EQ(DosPathOfHostPath(Host("c/data/datasets_production")), "C:\\DATA\\DATASE~2");
  EXPECT_EQ(ReadDos("C:\\DATA\\DATASE~2\\KIRVA_1.DAT"), "production");
  std::vector<std::string> names;
  for (const DirEntry& entry : FindAll("C:\\DATA\\*.*", kAttrDirectory).value) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "DATASE~1", "DATASE~2"}));

  // The current directory stays the same host directory too.
  ASSERT_EQ(ChangeDirectory(*dos_path), kOk);
  MakeHostFile("c/data/datasets_a/X", "");
  ASSERT_EQ(WriteDos("NEW.DAT", "new"), kOk);
  EXPECT_TRUE(HostExists("c/data/datasets_scratch/NEW.DAT"));
  ASSERT_EQ(ChangeDirectory("C:\\"), kOk);

  // Once the directory is renamed away its alias names nothing: no fall-through to a sibling,
  // and the alias is not made again as a new entry.
  std::filesystem::rename(Host("c/data/datasets_scratch"), Host("c/data/datasets_old"));
  MakeHostFile("c/data/datasets_b/KIRVA_1.DAT", "b");
  EXPECT_EQ(CreateFile(*dos_path + "\\KIRVA_1.DAT").error, kPathNotFound);
  EXPECT_EQ(OpenFile(*dos_path + "\\KIRVA_1.DAT", kOpenRead).error, kPathNotFound);
  EXPECT_EQ(MakeDirectory(*dos_path), kAccessDenied);
  EXPECT_EQ(ReadHostFile("c/data/datasets_b/KIRVA_1.DAT"), "b");
  EXPECT_EQ(ReadHostFile("c/data/datasets_production/KIRVA_1.DAT"), "production");
  EXPECT_NE(DosPathOfHostPath(Host("c/data/datasets_old")), dos_path);
}

// A drive whose root is given through a link: the DOS path made from the host path and the
// lookups through the drive's root are one directory with one set of names.
TEST_F(FileCreation, NamesStayWhenTheDrivesRootIsALink) {
  std::filesystem::create_directories(Host("c/data/datasets_scratch"));
  std::filesystem::create_directory_symlink(Host("c"), Host("linked"));
  SetDriveTable({{'C', DriveKind::kHost, Host("linked")}});
  std::optional<std::string> dos_path;
  ASSERT_NO_FATAL_FAILURE(WriteThroughAliasBesideNewSibling(&dos_path));
}

TEST_F(FileCreation, AnOwnNameStaysWithItsSpellingAndANewFileTakesTheCaseGiven) {
  MakeHostFile("c/Data/a.txt", "mixed");
  ASSERT_EQ(ReadDos("C:\\DATA\\A.TXT"), "mixed");
  MakeHostFile("c/DATA/a.txt", "upper");  // the exact spelling would hold DATA in a fresh run
  EXPECT_EQ(ReadDos("C:\\DATA\\A.TXT"), "mixed");
  // A file the program deletes and makes again under its own spelling is found again.
  ASSERT_EQ(DeleteFile("C:\\DATA\\A.TXT"), kOk);
  ASSERT_EQ(WriteDos("C:\\DATA\\a.txt", "again"), kOk);
  EXPECT_EQ(ReadHostFile("c/Data/a.txt"), "again");
  EXPECT_EQ(ReadDos("C:\\DATA\\A.TXT"), "again");
  ASSERT_EQ(WriteDos("C:\\DATA\\ro2.txt", "x"), kOk);
  EXPECT_TRUE(HostExists("c/Data/ro2.txt"));
  ASSERT_EQ(WriteDos("C:\\DATA\\RO3.TXT", "x"), kOk);
  EXPECT_TRUE(HostExists("c/Data/RO3.TXT"));
}

TEST_F(FileCreation, NoFileIsCreatedThroughALinkInItsName) {
  MakeHostFile("outside/target.dat", "outside");
  MakeHostFile("c/work/keep.txt", "");
  const std::string target = Host("outside/target.dat");
  struct Case {
    const char* name;
    bool dangling;
  };
  for (const Case c : {Case{"CNVTTEMP.IDX", false}, Case{"MEM_REL.MSG", false}, Case{"Errors.Log", false},
                       Case{"PlgSplit.Rec", true}, Case{"~KIRVA.TMP", true}}) {
    SCOPED_TRACE(c.name);
    const std::string link = std::string("c/work/") + c.name;
    std::filesystem::remove(Host(link));
    std::filesystem::create_symlink(c.dangling ? Host("outside/none.dat") : target, Host(link));
    // A new-only creation refuses the name, a link that leads nowhere too.
    EXPECT_EQ(CreateNewFile(std::string("C:\\WORK\\") + c.name).error, kAccessDenied);
    EXPECT_TRUE(IsLink(link));
    // Create-or-truncate replaces the link by the new file.
    ASSERT_EQ(WriteDos(std::string("C:\\WORK\\") + c.name, "new"), kOk);
    EXPECT_FALSE(IsLink(link));
    EXPECT_EQ(ReadHostFile(link), "new");
    EXPECT_EQ(ReadHostFile("outside/target.dat"), "outside");
    EXPECT_FALSE(HostExists("outside/none.dat"));
  }
  // A replace puts the file in place of a link, never into its target.
  std::filesystem::create_symlink(target, Host("c/work/SET.001"));
  ASSERT_EQ(WriteDos("C:\\WORK\\SET.TMP", "set"), kOk);
  ASSERT_EQ(ReplaceFile("C:\\WORK\\SET.TMP", "C:\\WORK\\SET.001"), kOk);
  EXPECT_FALSE(IsLink("c/work/SET.001"));
  EXPECT_EQ(ReadHostFile("c/work/SET.001"), "set");
  EXPECT_EQ(ReadHostFile("outside/target.dat"), "outside");

  // Links on the way are followed: a linked data directory still takes new files.
  std::filesystem::create_directories(Host("elsewhere/data"));
  std::filesystem::create_directory_symlink(Host("elsewhere/data"), Host("c/DATA"));
  ASSERT_EQ(WriteDos("C:\\DATA\\KIRVA_1.DAT", "data"), kOk);
  EXPECT_EQ(ReadHostFile("elsewhere/data/KIRVA_1.DAT"), "data");
  // An existing file reached through a link opens as before.
  std::filesystem::create_symlink(Host("elsewhere/data/KIRVA_1.DAT"), Host("c/work/LINKED.DAT"));
  EXPECT_EQ(ReadDos("C:\\WORK\\LINKED.DAT"), "data");
}

TEST_F(FileCreation, AHostFileNamedLikeADeviceIsThatFile) {
  for (const char* name : {"NUL.TXT", "NUL", "PRN.DAT", "LPT1.TXT", "CON", "AUX", "COM1"}) {
    SCOPED_TRACE(name);
    MakeHostFile(std::string("c/notes/") + name, "kept");
    const std::string path = std::string("C:\\NOTES\\") + name;
    EXPECT_FALSE(IsDevicePath(path));
    EXPECT_EQ(ReadDos(path), "kept");
    ASSERT_EQ(WriteDos(path, "typed"), kOk);
    EXPECT_EQ(ReadHostFile(std::string("c/notes/") + name), "typed");
  }
  // Where no file of that name is, the device is reached.
  EXPECT_TRUE(IsDevicePath("C:\\NOTES\\NUL.DOC"));
  const auto null = OpenFile("C:\\NOTES\\NUL.DOC", kOpenWrite);
  ASSERT_TRUE(null.ok());
  EXPECT_NE(GetDeviceInformation(null.value).value & kDeviceBit, 0);
  CloseFile(null.value);
  EXPECT_FALSE(HostExists("c/notes/NUL.DOC"));
}

}  // namespace
}  // namespace dos
