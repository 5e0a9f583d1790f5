#include "tools/shell/backup_tools.h"

#include "tools/backup/dialogs/backup_command.h"
#include "tools/backup/dialogs/restore_command.h"
#include "tools/shell/tools_application.h"

namespace kirva::shell {
namespace {

// Sets the flag for the time of one procedure, cleared on every way out.
class BackupRunning {
 public:
  explicit BackupRunning(ToolsApplication& app) : app_(app) { app_.backup_running_ = true; }
  ~BackupRunning() { app_.backup_running_ = false; }
  BackupRunning(const BackupRunning&) = delete;
  BackupRunning& operator=(const BackupRunning&) = delete;

 private:
  ToolsApplication& app_;
};

}  // namespace

void RunBackup(ToolsApplication& app) {
  BackupRunning running(app);
  backup::RunBackupCommand();
}

void RunRestore(ToolsApplication& app) {
  BackupRunning running(app);
  backup::RunRestoreCommand();
}

}  // namespace kirva::shell
