// The file dialog, the change-directory dialog and the system-error prompt over platform/dos.
#include <gtest/gtest.h>

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/drive_faults.h"
#include "platform/dos/dos_files.h"
#include "platform/textui/chdir_dialog.h"
#include "platform/textui/commands.h"
#include "platform/textui/file_dialog.h"
#include "platform/textui/system_error.h"
#include "platform/textui/test_app.h"

namespace textui {
namespace {

struct DialogsTest : dos::testing::DosTest {
  void SetUp() override {
    DosTest::SetUp();
    MakeHostFile("c/DATA/A.TXT", "aaaa");
    MakeHostFile("c/DATA/B.DOC", "b");
    MakeHostFile("c/DATA/SUB/C.TXT", "c");
    MakeHostFile("d/D.TXT", "d");
    ASSERT_EQ(dos::ChangeDirectory("C:\\DATA"), dos::kOk);
  }
  HeadlessBackend backend{80, 25};
  TestApp app{backend};
  std::vector<std::string> screen;
  // Keeps the screen as it is when the script first runs dry, then goes on with `keys`.
  void SnapshotThen(std::vector<KeyCode> keys) {
    backend.SetIdleHook([this, keys] {
      if (!screen.empty()) return;
      for (int y = 0; y < 25; ++y) screen.push_back(app.Row(y));
      for (KeyCode k : keys) backend.PushKey(k);
    });
  }
  bool ScreenHas(const std::string& s) const {
    for (const auto& row : screen)
      if (row.find(s) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DialogsTest, FileDialogListsEntersDirectoriesAndGivesTheFullPath) {
  FileDialog d("*.txt", "Edit A File", "~N~ame", fdOpenButton | fdHelpButton, 100);
  SnapshotThen({kbTab, kbDown, kbEnter,     // list: ".." -> "SUB\", Enter lists SUB
                kbDown, kbEnter});          // SUB: ".." -> "C.TXT", Enter opens it
  EXPECT_EQ(app.GetDesktop()->ExecView(d), cmOK);
  EXPECT_TRUE(ScreenHas(" Edit A File "));
  EXPECT_TRUE(ScreenHas("..\\"));
  EXPECT_TRUE(ScreenHas("SUB\\"));
  EXPECT_TRUE(ScreenHas("A.TXT"));
  EXPECT_FALSE(ScreenHas("B.DOC"));          // not matching the wildcard
  EXPECT_TRUE(ScreenHas("[D:]"));
  EXPECT_TRUE(ScreenHas("Open"));
  EXPECT_TRUE(ScreenHas("Help"));
  EXPECT_TRUE(ScreenHas("C:\\DATA\\*.TXT"));
  EXPECT_EQ(d.FileName(), "C:\\DATA\\SUB\\C.TXT");
  EXPECT_EQ(dos::GetCurrentDirectory().value, "C:\\DATA");  // the dialog did not change it
}

TEST_F(DialogsTest, FileDialogTypedNamesDrivesAndWildcards) {
  struct Case { std::string typed; std::string result; };
  const Case cases[] = {
      {"a.txt", "C:\\DATA\\A.TXT"},
      {"new.txt", "C:\\DATA\\NEW.TXT"},         // a file that does not exist yet (Save as)
      {"..\\x.y", "C:\\X.Y"},
      {"d:\r" "d.txt", "D:\\D.TXT"},             // a drive lists that drive first
      {"sub\r" "c.txt", "C:\\DATA\\SUB\\C.TXT"},
      {"*.doc\r" "b.doc", "C:\\DATA\\B.DOC"},
  };
  for (const Case& c : cases) {
    FileDialog d("*.*", "Save file as", "~N~ame", fdOKButton, 101);
    for (char ch : c.typed) {
      if (ch == '\r') backend.PushKey(kbEnter);
      else backend.PushKey(CharCode(static_cast<uint8_t>(ch)));
    }
    backend.PushKey(kbEnter);
    ASSERT_EQ(app.GetDesktop()->ExecView(d), cmOK) << c.typed;
    EXPECT_EQ(d.FileName(), c.result) << c.typed;
  }
  FileDialog d("*.*", "T", "~N~ame", fdOKButton, 101);
  backend.PushKey(kbEsc);
  EXPECT_EQ(app.GetDesktop()->ExecView(d), cmCancel);
  EXPECT_EQ(d.FileName(), "");
}

TEST_F(DialogsTest, ChDirDialogChangesTheCurrentDirectory) {
  ChDirDialog d("Backup From", cdHelpButton, 165);
  EXPECT_EQ(d.help_ctx_, 165);
  SnapshotThen({kbTab, kbDown, kbEnter,   // the tree: DATA -> SUB, Enter goes there
                kbAltK});                  // the OK button
  // Focus starts on the name line; Tab moves to the tree.
  EXPECT_EQ(app.GetDesktop()->ExecView(d), cmOK);
  EXPECT_TRUE(ScreenHas(" Backup From "));
  EXPECT_TRUE(ScreenHas("Drives"));
  EXPECT_TRUE(ScreenHas("C:\\"));
  EXPECT_TRUE(ScreenHas("\xC0\xC4" "DATA"));
  EXPECT_TRUE(ScreenHas("\xC0\xC4" "SUB"));
  EXPECT_TRUE(ScreenHas("Help"));
  EXPECT_EQ(dos::GetCurrentDirectory().value, "C:\\DATA\\SUB");
  EXPECT_EQ(d.Directory(), "C:\\DATA\\SUB");
}

// Siblings in the tree: ├─ for all but the last, └─ for the last; a path level stands alone.
TEST_F(DialogsTest, ChDirDialogTreeMarksSiblings) {
  MakeHostFile("c/DATA/OTHER/X.TXT", "x");
  MakeHostFile("c/DATA/ZED/Y.TXT", "y");
  ChDirDialog d("T", cdNormal, 0);
  SnapshotThen({kbEsc});
  app.GetDesktop()->ExecView(d);
  EXPECT_TRUE(ScreenHas("\xC0\xC4" "DATA"));
  EXPECT_TRUE(ScreenHas("\xC3\xC4" "OTHER"));
  EXPECT_TRUE(ScreenHas("\xC3\xC4" "SUB"));
  EXPECT_TRUE(ScreenHas("\xC0\xC4" "ZED"));
  EXPECT_FALSE(ScreenHas("\xC0\xC4" "SUB"));
}

// The root of a drive whose disk cannot be read (none in it, or an unformatted one) is still
// chosen; any other directory there is invalid.
TEST_F(DialogsTest, ChDirDialogTakesTheRootOfAnUnreadableDrive) {
  for (const dos::DriveFaults& faults : {dos::DriveFaults::NotReady(), dos::DriveFaults::Unformatted()}) {
    ASSERT_EQ(dos::SetDriveFaults('D', faults), dos::kOk);
    dos::CriticalErrorPromptOff off;
    {
      ChDirDialog d("T", cdNormal, 0);
      backend.PushKey(kbCtrlY);
      backend.PushText("D:\\");
      backend.PushKey(kbEnter);
      EXPECT_EQ(app.GetDesktop()->ExecView(d), cmOK);
      EXPECT_EQ(d.Directory(), "D:\\");
      EXPECT_EQ(dos::CurrentDrive(), 'D');
    }
    {
      ChDirDialog d("T", cdNormal, 0);
      backend.PushKey(kbCtrlY);
      backend.PushText("D:\\SUB");
      backend.PushKey(kbEnter);
      screen.clear();
      SnapshotThen({kbEnter, kbEsc});
      EXPECT_EQ(app.GetDesktop()->ExecView(d), cmCancel);
      EXPECT_TRUE(ScreenHas("Invalid directory."));
    }
    dos::ClearDriveFaults('D');
    ASSERT_EQ(dos::SetCurrentDrive('C'), dos::kOk);
  }
}

// Two long directory names with one prefix show as two aliases; each leads to its own directory
// and the long name cut to 8.3 is no directory at all.
TEST_F(DialogsTest, ChDirDialogShowsLongNamesUnderTheirOwnAliases) {
  MakeHostFile("c/DATA/datasets_production/KIRVA_1.DAT", "production");
  std::filesystem::create_directories(Host("c/DATA/datasets_scratch"));
  {
    ChDirDialog d("Restore To", cdNormal, 0);
    SnapshotThen({kbTab, kbDown, kbDown, kbEnter,  // the tree: DATA -> DATASE~1 -> DATASE~2, Enter goes there
                  kbAltK});
    EXPECT_EQ(app.GetDesktop()->ExecView(d), cmOK);
    EXPECT_TRUE(ScreenHas("DATASE~1"));
    EXPECT_TRUE(ScreenHas("DATASE~2"));
    EXPECT_FALSE(ScreenHas("DATASETS"));
    EXPECT_EQ(d.Directory(), "C:\\DATA\\DATASE~2");
  }
  dos::File file;
  ASSERT_EQ(file.Create("KIRVA_1.DAT"), dos::kOk);
  file.Close();
  EXPECT_TRUE(HostExists("c/DATA/datasets_scratch/KIRVA_1.DAT"));
  EXPECT_EQ(ReadHostFile("c/DATA/datasets_production/KIRVA_1.DAT"), "production");
  {
    screen.clear();
    ChDirDialog d("Restore To", cdNormal, 0);
    backend.PushKey(kbCtrlY);
    backend.PushText("C:\\DATA\\DATASETS");
    backend.PushKey(kbEnter);         // "Invalid directory." ...
    SnapshotThen({kbEnter, kbEsc});   // ... OK there, then Esc in the dialog
    EXPECT_EQ(app.GetDesktop()->ExecView(d), cmCancel);
    EXPECT_TRUE(ScreenHas("Invalid directory."));
  }
}

TEST_F(DialogsTest, ChDirDialogTypedDirectoryDriveAndInvalidName) {
  {
    ChDirDialog d("T", cdNormal, 0);
    backend.PushKey(kbCtrlY);
    backend.PushText("D:\\");
    backend.PushKey(kbEnter);
    EXPECT_EQ(app.GetDesktop()->ExecView(d), cmOK);
    EXPECT_EQ(dos::CurrentDrive(), 'D');
  }
  {
    ChDirDialog d("T", cdNormal, 0);
    backend.PushKey(kbCtrlY);
    backend.PushText("C:\\NOWHERE");
    backend.PushKey(kbEnter);               // "Invalid directory." ...
    SnapshotThen({kbEnter, kbEsc});         // ... OK there, then Esc in the dialog
    EXPECT_EQ(app.GetDesktop()->ExecView(d), cmCancel);
    EXPECT_TRUE(ScreenHas("Invalid directory."));
    EXPECT_EQ(dos::GetCurrentDirectory().value, "D:\\");
  }
}

// A host path stands for the DOS path of the drive that holds it; a name no drive holds, or in
// a directory that does not exist, is refused with a message and the dialog stays.
TEST_F(DialogsTest, FileDialogTakesHostPathsAndRefusesNamesItCannotPlace) {
  {
    FileDialog d("*.*", "T", "~N~ame", fdOKButton, 0);
    backend.PushText(Host("c/DATA/SUB/new.txt"));
    backend.PushKey(kbEnter);
    ASSERT_EQ(app.GetDesktop()->ExecView(d), cmOK);
    EXPECT_EQ(d.FileName(), "C:\\DATA\\SUB\\NEW.TXT");
  }
  for (const std::string& typed : {std::string("/nowhere-on-a-drive/x.txt"), Host("c/NOWHERE/x.txt"),
                                   std::string("C:\\NOWHERE\\X.TXT")}) {
    FileDialog d("*.*", "T", "~N~ame", fdOKButton, 0);
    backend.PushText(typed);
    backend.PushKey(kbEnter);
    screen.clear();
    SnapshotThen({kbEnter, kbEsc});  // OK in the message box, then Esc in the dialog
    EXPECT_EQ(app.GetDesktop()->ExecView(d), cmCancel) << typed;
    EXPECT_TRUE(ScreenHas("Invalid file name.")) << typed;
  }
}

TEST_F(DialogsTest, SystemErrorPromptRetriesOrFails) {
  InstallSystemErrorPrompt();
  ASSERT_EQ(dos::SetDriveFaults('D', dos::DriveFaults::NotReady()), dos::kOk);
  // Cancel: the call fails with the critical error.
  SnapshotThen({kbEsc});
  auto r = dos::GetCurrentDirectory('D');
  auto file = dos::OpenFile("D:\\D.TXT", dos::kOpenRead);
  EXPECT_EQ(file.error, dos::kDriveNotReady);
  EXPECT_TRUE(ScreenHas("Disk is not ready in drive D"));
  EXPECT_TRUE(ScreenHas("Retry"));
  // Retry after the disk came back: the call succeeds.
  backend.SetIdleHook(nullptr);
  backend.SetIdleHook([&] {
    if (backend.Pending() == 0) {
      dos::ClearDriveFaults('D');
      backend.PushKey(kbEnter);
      backend.SetIdleHook(nullptr);
    }
  });
  auto again = dos::OpenFile("D:\\D.TXT", dos::kOpenRead);
  EXPECT_EQ(again.error, dos::kOk);
  if (again.ok()) dos::CloseFile(again.value);
  RemoveSystemErrorPrompt();
  (void)r;
}

TEST(SystemErrorText, NamesTheErrorAndDrive) {
  EXPECT_EQ(SystemErrorText(dos::kWriteProtected, 'A'), "Disk is write-protected in drive A");
  EXPECT_EQ(SystemErrorText(dos::kGeneralFailure, 'B'), "Disk is not formatted or damaged in drive B");
  EXPECT_EQ(SystemErrorText(dos::kOutOfPaper, 0), "Printer out of paper");
}

}  // namespace
}  // namespace textui
