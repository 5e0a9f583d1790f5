#include "platform/dos/dos_directories.h"

#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_test_fixture.h"

namespace dos {
namespace {

class DosDirectories : public testing::DosTest {};

TEST_F(DosDirectories, MakeChangeRemove) {
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(GetCurrentDirectory().value, "C:\\");
  EXPECT_EQ(MakeDirectory("C:\\DATA"), kOk);
  EXPECT_TRUE(HostExists("c/DATA"));
  EXPECT_EQ(MakeDirectory("C:\\DATA"), kAccessDenied);
  EXPECT_EQ(MakeDirectory("C:\\NODIR\\X"), kPathNotFound);
  // With neither drive nor root, this starts from C:'s current directory, still the root here, and
  // makes C:\DATA\SUB.
  EXPECT_EQ(MakeDirectory("data\\sub"), kOk);
  EXPECT_EQ(ChangeDirectory("DATA\\SUB"), kOk);
  EXPECT_EQ(GetCurrentDirectory().value, "C:\\DATA\\SUB");
  EXPECT_EQ(GetCurrentDirectory('d').value, "D:\\");  // each drive keeps its own
  EXPECT_EQ(ChangeDirectory("..\\..\\..\\..\\DATA"), kOk);  // above the root stays at the root
  EXPECT_EQ(GetCurrentDirectory().value, "C:\\DATA");
  // The failed change must leave C:\DATA current, because the relative paths below start from it.
  EXPECT_EQ(ChangeDirectory("C:\\NONE"), kPathNotFound);
  File file;
  ASSERT_EQ(file.Create("SUB\\F.TXT"), kOk);
  file.Close();
  EXPECT_EQ(ChangeDirectory("SUB\\F.TXT"), kPathNotFound);
  EXPECT_EQ(RemoveDirectory("SUB"), kAccessDenied);  // not empty
  EXPECT_EQ(DeleteFile("SUB\\F.TXT"), kOk);
  ASSERT_EQ(ChangeDirectory("SUB"), kOk);
  // The full path names the directory C: is in, so it is refused with its own error; after the
  // step up to the parent, the same directory can go.
  EXPECT_EQ(RemoveDirectory("C:\\DATA\\SUB"), kRemoveCurrentDirectory);
  ASSERT_EQ(ChangeDirectory(".."), kOk);
  EXPECT_EQ(RemoveDirectory("SUB"), kOk);
  EXPECT_EQ(RemoveDirectory("SUB"), kPathNotFound);
  EXPECT_EQ(RemoveDirectory("C:\\"), kAccessDenied);
  EXPECT_EQ(MakeDirectory("Q:\\X"), kInvalidDrive);
}

TEST_F(DosDirectories, CurrentDriveAndFullPath) {
  ASSERT_EQ(ChangeDirectory("D:\\"), kOk);
  EXPECT_EQ(CurrentDrive(), 'C');  // changing D:'s directory leaves the current drive
  EXPECT_EQ(SetCurrentDrive('d'), kOk);
  EXPECT_EQ(CurrentDrive(), 'D');
  EXPECT_EQ(SetCurrentDrive('Q'), kInvalidDrive);
  EXPECT_EQ(CurrentDrive(), 'D');
  ASSERT_EQ(MakeDirectory("C:\\WORK"), kOk);
  ASSERT_EQ(ChangeDirectory("C:\\WORK"), kOk);
  // The spelled form keeps the case of a last name that is a whole 8.3 name, nothing else.
  struct Case {
    const char* path;
    const char* full;
    const char* spelled;
  };
  const Case cases[] = {{"x.txt", "D:\\X.TXT", "D:\\x.txt"},
                        {"C:x.txt", "C:\\WORK\\X.TXT", "C:\\WORK\\x.txt"},
                        {"C:..\\..\\y", "C:\\Y", "C:\\y"},
                        {"c:\\a\\.\\b\\..\\*.*", "C:\\A\\*.*", "C:\\A\\*.*"},
                        {"C:", "C:\\WORK", "C:\\WORK"},
                        {"c:\\dir\\Long_Name.text", "C:\\DIR\\LONG_NAM.TEX", "C:\\DIR\\LONG_NAM.TEX"},
                        {"c:\\dir\\b.txt.", "C:\\DIR\\B.TXT", "C:\\DIR\\B.TXT"},
                        {"c:\\dir\\New.Txt\\..", "C:\\DIR", "C:\\DIR"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FullPath(c.path).value, c.full) << c.path;
    EXPECT_EQ(FullPathAsSpelled(c.path).value, c.spelled) << c.path;
  }
  EXPECT_EQ(FullPathAsSpelled("Q:\\x").error, kInvalidDrive);
  EXPECT_EQ(FullPath("Q:\\X").error, kInvalidDrive);
  EXPECT_EQ(FullPath("C:\\A|B").error, kPathNotFound);
}

}  // namespace
}  // namespace dos
