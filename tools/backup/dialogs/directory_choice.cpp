#include "tools/backup/dialogs/directory_choice.h"

#include "platform/dos/dos_directories.h"
#include "platform/textui/chdir_dialog.h"
#include "platform/textui/commands.h"
#include "platform/textui/desktop.h"
#include "platform/textui/program.h"

namespace kirva::backup {
namespace {

// The place to go back to: the current drive and the current directory of every drive the
// dialog may visit are as they were.
class CurrentPlace {
 public:
  CurrentPlace() : drive_(dos::CurrentDrive()) {
    for (char d = 'A'; d <= 'Z'; ++d) {
      const auto dir = dos::GetCurrentDirectory(d);
      if (dir.ok()) directories_.push_back(dir.value);
    }
  }
  ~CurrentPlace() {
    for (const std::string& dir : directories_) dos::ChangeDirectory(dir);
    dos::SetCurrentDrive(drive_);
  }
  CurrentPlace(const CurrentPlace&) = delete;
  CurrentPlace& operator=(const CurrentPlace&) = delete;

 private:
  char drive_;
  std::vector<std::string> directories_;
};

}  // namespace

std::optional<std::string> ChooseDirectory(const std::string& title, const std::string& proposed) {
  auto* program = textui::Program::Instance();
  if (program == nullptr || program->GetDesktop() == nullptr) return std::nullopt;
  CurrentPlace previous;
  std::string start = proposed;
  const bool bare_root = start.size() == 3 && start[1] == ':' && start[2] == '\\';
  if (!bare_root && start.size() > 1 && start.back() == '\\') start.pop_back();
  if (start.size() >= 2 && start[1] == ':' && dos::ChangeDirectory(start) == dos::kOk) {
    dos::SetCurrentDrive(start[0]);
  }
  textui::ChDirDialog dialog(title, textui::cdHelpButton, kBackupHelpContext);
  if (program->GetDesktop()->ExecView(dialog) != textui::cmOK) return std::nullopt;
  // The dialog's answer: the current directory, or the root of a drive whose disk could not be
  // read (the backup then asks for a disk itself).
  return dialog.Directory();
}

}  // namespace kirva::backup
