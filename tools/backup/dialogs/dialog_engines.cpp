/*
 * Supplies the user-interface hooks of both engines. An engine passes a status code or volume
 * number, the hook turns it into text and shows a box, and the button pressed goes back as a bool
 * or an answer code. Progress takes another path: the engine's counters go to the dialog held in
 * dialog_, which CreateProgressDisplay has to build first. The value the dialog returns tells the
 * engine whether to go on.
 */
#include "tools/backup/dialogs/dialog_engines.h"

#include <new>
#include <string_view>

#include "platform/textui/commands.h"
#include "platform/textui/event.h"
#include "platform/textui/keys.h"
#include "platform/textui/message_box.h"
#include "platform/textui/program.h"
#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/restore_messages.h"

namespace kirva::backup {
namespace {

constexpr int kBeepHz = 800;
constexpr int kBeepMs = 150;

// Only OK gives true; any other way out of the box counts as a refusal. Without a program the beep
// is skipped but the question is still asked.
bool AskForDisk(const std::string& text) {
  if (auto* program = textui::Program::Instance()) program->GetBackend().Beep(kBeepHz, kBeepMs);
  return textui::MessageBoxSized(kDiskPromptWidth, kDiskPromptHeight, text,
                                 textui::mfConfirmation | textui::mfOKCancel) == textui::cmOK;
}

// An empty text means that the code has nothing to show, so no box opens.
void ShowWarning(const std::string& text) {
  if (!text.empty()) textui::MessageBox(text, textui::mfWarning | textui::mfOKButton);
}

// Running out of memory for either the dialog or its desktop holder becomes a null pointer here,
// so CreateProgressDisplay can answer false instead of throwing into the engine.
template <typename Dialog>
std::unique_ptr<DesktopDialog> MakeDialog(const std::string& destination) {
  try {
    return std::make_unique<DesktopDialog>(std::make_unique<Dialog>(destination));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

bool DialogBackupEngine::CreateProgressDisplay() {
  dialog_ = MakeDialog<BackupProgressDialog>(destination_directory());
  return dialog_ != nullptr;
}

bool DialogBackupEngine::DiskPrompt(uint16_t volume) { return AskForDisk(DiskPromptText(volume)); }

int DialogBackupEngine::Question(int code) {
  const QuestionBox box = BackupQuestion(code, existing_set_date(), existing_set_time());
  auto* program = textui::Program::Instance();
  // The Tab has to be queued before the box opens, because MessageBoxSized returns only once it is
  // answered; the box then takes the key as input and moves its focus from Yes to No.
  if (box.focus_on_no && program != nullptr) program->PutEvent(textui::Event::Key(textui::kbTab));
  const uint16_t answer = textui::MessageBoxSized(box.width, box.height, box.text,
                                                  textui::mfConfirmation | textui::mfYesNoCancel);
  if (answer == textui::cmYes) return kAnswerYes;
  if (answer == textui::cmNo) return kAnswerNo;
  // Closing the box without choosing Yes or No counts as Cancel.
  return kAnswerCancel;
}

void DialogBackupEngine::Warning(int code) { ShowWarning(BackupWarningText(code)); }

bool DialogBackupEngine::Progress(ProgressAction action, std::string_view item) {
  // With no dialog there is nobody to cancel, so the engine is told to go on.
  if (progress_dialog() == nullptr) return true;
  return progress_dialog()->Report(action, item,
                                   {set_header().total_size, uncompressed_bytes_read(), compressed_bytes_written()});
}

bool DialogRestoreEngine::CreateProgressDisplay() {
  // The destination is chosen after the set header is read; the command shows it then.
  dialog_ = MakeDialog<RestoreProgressDialog>(destination_directory());
  return dialog_ != nullptr;
}

bool DialogRestoreEngine::DiskPrompt(uint16_t volume) {
  return AskForDisk(RestoreDiskPromptText(volume, source_drive()));
}

void DialogRestoreEngine::Warning(int code) { ShowWarning(RestoreWarningText(code)); }

bool DialogRestoreEngine::Progress(ProgressAction action, std::string_view item) {
  if (progress_dialog() == nullptr) return true;
  // The order is total, read, written. The total counts uncompressed bytes, so in a restore the
  // third counter is the one comparable with it, where in a backup it is the second.
  return progress_dialog()->Report(action, item,
                                   {set_header().total_size, compressed_bytes_read(), uncompressed_bytes_written()});
}

bool ShowInterruptedRestore(const RecoveryResult& recovery) {
  const std::string text = InterruptedRestoreText(recovery);
  const bool failed = InterruptedRestoreKind(recovery) == std::string_view("Error");
  if (!text.empty()) textui::MessageBox(text, (failed ? textui::mfError : textui::mfInformation) | textui::mfOKButton);
  // The result depends on the kind alone, so a failure stops the caller even if its text were
  // empty.
  return !failed;
}

}  // namespace kirva::backup
