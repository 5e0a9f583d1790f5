/*
 * Runs as a straight line of early exits: a cancelled directory dialog ends it silently, while a
 * run that reaches the engine ends in a message box.
 */
#include "tools/backup/dialogs/backup_command.h"

#include "platform/dos/critical_error.h"
#include "platform/dos/dos_directories.h"
#include "platform/textui/message_box.h"
#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/dialogs/dialog_engines.h"
#include "tools/backup/dialogs/directory_choice.h"
#include "tools/backup/engines/engine_paths.h"

namespace kirva::backup {

void RunBackupCommand() {
  const auto current = dos::GetCurrentDirectory();
  const std::string here = current.ok() ? DirectoryWithBackslash(current.value) : "";
  // The first three characters are the root of the current drive: "C:\DATA\" gives "C:\". An empty
  // `here` gives an empty proposal.
  const std::string proposed_destination = here.substr(0, 3);
  dos::CriticalErrorPromptOff prompt_off;
  const auto source = ChooseDirectory("Backup From", here);
  if (!source) return;
  const auto destination = ChooseDirectory("Backup To", proposed_destination);
  if (!destination) return;
  // A data set left half restored is never backed up as it stands.
  if (!ShowInterruptedRestore(FinishInterruptedReplacement(DirectoryWithBackslash(ExpandedPath(*source))))) return;
  // Lives until the function returns, so its progress dialog stays on screen behind the result
  // box.
  DialogBackupEngine engine;
  if (!engine.Init(*source, *destination, BackupFileList())) {
    textui::MessageBox(kBackupLowMemoryResult, textui::mfError | textui::mfOKButton);
    return;
  }
  const uint16_t status = engine.status().code();
  // Status 0 alone gets the information box; answering No to overwriting ends as "User Quit." in
  // an error box.
  textui::MessageBox(BackupResultText(status),
                     (status == 0 ? textui::mfInformation : textui::mfError) | textui::mfOKButton);
}

}  // namespace kirva::backup
