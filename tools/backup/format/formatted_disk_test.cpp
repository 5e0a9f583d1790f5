// Disks made by FormatFloppy, then used through the DOS layer as the backup uses them, and
// checked with the peer tools: every media type takes files up to its last byte and stays clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/disk/floppy_bios.h"
#include "platform/disk/image_test_support.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/dos/floppy_drive.h"
#include "tools/backup/format/format_floppy.h"

namespace kirva::backup {
namespace {

namespace dt = disk::testing;

class FormattedDiskTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    image = Host("a.img");
    if (!dt::HaveTool("mcopy") || !dt::HaveTool("fsck.fat")) GTEST_SKIP() << "mtools or dosfstools missing";
    dos::SetCriticalErrorPromptEnabled(false);
    dos::InstallFloppyDrives();
  }
  void TearDown() override {
    dos::SetFloppyBackendFactory(nullptr);
    DosTest::TearDown();
  }
  std::string image;  // in the test's own directory, known once DosTest::SetUp ran
};

TEST_F(FormattedDiskTest, EveryMediaTypeTakesFilesToTheLastByte) {
  struct Case {
    const char* kind;
    int media;
  };
  for (const Case& c : {Case{"floppy360", 1}, Case{"floppy1200", 2}, Case{"floppy720", 3}, Case{"floppy", 4}}) {
    SCOPED_TRACE(c.kind);
    dt::WriteWholeFile(image, {});
    dos::SetDriveTable(dos::ParseDriveTable(std::string("C=") + Host("c") + ";A=" + c.kind + ":" + image));
    EXPECT_EQ(dos::GetDriveData('A').error, dos::kGeneralFailure);  // not formatted yet
    ASSERT_EQ(FloppyDriveType(0), c.media);  // each drive kind formats its own capacity
    EXPECT_EQ(FloppyDriveType(1), 0);
    FormatMachine machine = CurrentFormatMachine();
    ASSERT_EQ(FormatFloppyOn(machine, 0, c.media, true, 0, "KV BACKUP", nullptr), 0);

    const int32_t free = dos::DiskFree('A').value;
    const std::vector<uint8_t> first = dt::PatternBytes(free / 3 + 7, 1);
    const std::vector<uint8_t> rest = dt::PatternBytes(static_cast<size_t>(free), 2);
    dos::File f;
    ASSERT_EQ(f.Create("A:\\KIRVA\xFF\xFF\xFF.BAK"), dos::kOk);
    ASSERT_EQ(f.Write(first).error, dos::kOk);
    ASSERT_EQ(f.Close(), dos::kOk);
    ASSERT_EQ(f.Create("A:\\REST.DAT"), dos::kOk);
    const dos::DosResult<uint32_t> wrote = f.Write(rest);
    ASSERT_EQ(f.Close(), dos::kOk);
    EXPECT_EQ(wrote.error, dos::kDiskFull);
    EXPECT_EQ(dos::DiskFree('A').value, 0);
    EXPECT_EQ(dt::FsckComplaints(image), "");

    const std::string out = Host("out.bin");
    ASSERT_EQ(dt::RunCommand("mcopy -n -i " + dt::Quote(image) + " ::/KIRVA*.BAK " + dt::Quote(out)).exitCode, 0);
    EXPECT_EQ(dt::ReadWholeFile(out), first);
    ASSERT_EQ(dt::RunCommand("mcopy -n -i " + dt::Quote(image) + " ::/REST.DAT " + dt::Quote(out)).exitCode, 0);
    EXPECT_EQ(dt::ReadWholeFile(out), std::vector<uint8_t>(rest.begin(), rest.begin() + wrote.value));
    EXPECT_NE(dt::RunCommand("mdir -i " + dt::Quote(image) + " ::").output.find("is KV BACKUP"), std::string::npos);
  }
}

}  // namespace
}  // namespace kirva::backup
