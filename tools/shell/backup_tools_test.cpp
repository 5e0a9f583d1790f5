#include <gtest/gtest.h>

#include "platform/dos/dos_test_fixture.h"
#include "platform/textui/keys.h"
#include "tools/shell/commands.h"
#include "tools/shell/shell_test_harness.h"

namespace kirva::shell {
namespace {

using testing::ShellHarness;

class BackupTools : public dos::testing::DosTest {};

// The menu commands run their procedure inside the command, the backup-running flag set while
// it runs and cleared when it returns.
TEST_F(BackupTools, BackupAndRestoreRunWithTheFlagSet) {
  struct Case {
    std::uint16_t command;
    const char* title;
  };
  for (const Case& c : {Case{cmd::kBackup, " Backup From "}, Case{cmd::kRestore, " Restore From "}}) {
    SCOPED_TRACE(c.title);
    ShellHarness h;
    h.Start({});
    bool shown = false;
    bool running = false;
    h.ThenCommand(c.command);
    h.Then([&] {
      shown = h.ScreenHas(c.title);
      running = h.app->backup_running_;
      h.backend.PushKey(textui::kbEsc);
    });
    bool after = true;
    h.Then([&] { after = h.app->backup_running_; });
    h.Run();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(running);
    EXPECT_FALSE(after);
  }
}

}  // namespace
}  // namespace kirva::shell
