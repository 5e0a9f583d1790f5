/*
 * Runs one restore from the first question to the result box. The engine's status links the steps:
 * an error while opening the set or a cancelled destination skips what depends on it, and control
 * still reaches RestoreAll and the failure box. A refused shell warning, a cancelled source, a
 * failed Init and an unresolved interrupted restore return early instead.
 */
#include "tools/backup/dialogs/restore_command.h"

#include "platform/dos/critical_error.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/textui/commands.h"
#include "platform/textui/event.h"
#include "platform/textui/keys.h"
#include "platform/textui/message_box.h"
#include "platform/textui/program.h"
#include "tools/backup/dialogs/dialog_engines.h"
#include "tools/backup/dialogs/directory_choice.h"
#include "tools/backup/engines/drive_class.h"
#include "tools/backup/engines/engine_paths.h"
#include "tools/backup/engines/restore_messages.h"

namespace kirva::backup {
namespace {

// The marker's readable attributes are the whole test for the shell. The queued Tab moves the
// focus off Yes before the user answers, and both No and Cancel end the command.
bool ContinueDespiteDosShell() {
  if (!dos::GetFileAttributes(kDosShellMarker).ok()) return true;
  if (auto* program = textui::Program::Instance()) program->PutEvent(textui::Event::Key(textui::kbTab));
  return textui::MessageBoxSized(kShellGuardWidth, kShellGuardHeight, kShellGuardText,
                                 textui::mfConfirmation | textui::mfYesNoCancel) == textui::cmYes;
}

}  // namespace

void RunRestoreCommand() {
  if (!ContinueDespiteDosShell()) return;
  const auto current = dos::GetCurrentDirectory();
  const std::string here = current.ok() ? DirectoryWithBackslash(current.value) : "";
  // Declared before the engine, so it is destroyed after it and the engine's own cleanup still
  // runs without prompts.
  dos::CriticalErrorPromptOff prompt_off;
  // Proposes the root of the current drive: "C:\DATA\" gives "C:\". An unreadable current
  // directory leaves an empty proposal.
  const auto source = ChooseDirectory("Restore From", here.substr(0, 3));
  if (!source) return;
  DialogRestoreEngine engine;
  if (!engine.Init(*source)) {
    textui::MessageBox(kRestoreLowMemoryText, textui::mfError | textui::mfOKButton);
    return;
  }
  if (engine.status().ok()) engine.ReadSetHeader();
  if (engine.status().ok()) {
    std::string recorded = engine.set_header().source_directory;
    // "C:\DATA\" becomes "C:\DATA" for the existence test, while the three characters of "C:\"
    // keep their backslash, without which they would no longer name the root.
    if (recorded.size() > 3 && recorded.back() == '\\') recorded.pop_back();
    const std::string start = DirectoryExists(recorded) ? recorded : here;
    const auto destination = ChooseDirectory("Restore To", start);
    if (!destination) {
      // Recorded rather than returned, so that quitting here gets its text from the failure box
      // below.
      engine.status().Report(kStatusUserQuit);
    } else {
      // An interrupted restore there is dealt with first: it may hold the space this one needs.
      engine.SetDestination(*destination);
      if (!ShowInterruptedRestore(engine.recovery())) return;
      engine.CheckFreeSpace(*destination);
      if (engine.progress_dialog() != nullptr) engine.progress_dialog()->SetDestinationText(engine.destination_directory());
    }
  }
  engine.RestoreAll();
  if (!engine.status().ok()) {
    textui::MessageBox(RestoreFailureText(engine.status().code()), textui::mfError | textui::mfOKButton);
    return;
  }
  // Reached only with a good status; after a failure the restored files are never renamed into
  // place.
  if (engine.RenameTemporaryFiles()) {
    textui::MessageBox(kRestoreSuccessText, textui::mfInformation | textui::mfOKButton);
  } else {
    textui::MessageBox(kRestoreRenameFailedText, textui::mfError | textui::mfOKButton);
  }
}

}  // namespace kirva::backup
