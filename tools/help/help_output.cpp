/*
 * Asks where the text of a topic should go and passes it on to be written there. RunHelpOutput
 * puts the questions in order: the destination, for a disk file its name, and for an existing file
 * whether to overwrite or append. A cancelled question ends the run before anything is written.
 * The answers go into the caller's HelpOutputState, and StandardOutputPrompts supplies the dialogs
 * defined here as the questions.
 */
#include "tools/help/help_output.h"

#include <memory>

#include "platform/textui/button.h"
#include "platform/textui/commands.h"
#include "platform/textui/dialog.h"
#include "platform/textui/file_dialog.h"
#include "platform/textui/static_text.h"
#include "tools/help/help_dos_files.h"

namespace kirva::help {

using textui::Rect;

namespace {

struct ButtonPlace {
  Rect bounds;
  const char* title;
  std::uint16_t command;
};

// A centred dialog of one static text and three buttons, the first the default.
std::uint16_t RunChoiceDialog(textui::Group& owner, int width, int height, const char* title, const Rect& text_bounds,
                              const char* text, const ButtonPlace (&buttons)[3]) {
  // The rectangle gives only the size; ofCentered decides the place.
  textui::Dialog dialog(Rect(0, 0, width, height), title);
  dialog.options_ |= textui::ofCentered;
  dialog.Insert(std::make_unique<textui::StaticText>(text_bounds, text));
  for (const ButtonPlace& b : buttons) {
    // Compares addresses, which works because b is a reference into the array and not a copy.
    dialog.Insert(std::make_unique<textui::Button>(b.bounds, b.title, b.command,
                                                   &b == &buttons[0] ? textui::bfDefault : textui::bfNormal));
  }
  return owner.ExecView(dialog);
}

}  // namespace

OutputChoice RunOutputDialog(textui::Group& owner) {
  static const ButtonPlace kButtons[3] = {{Rect(3, 4, 15, 6), "~P~rinter", textui::cmYes},
                                         {Rect(19, 4, 31, 6), "~D~isk", textui::cmNo},
                                         {Rect(35, 4, 47, 6), "Cancel", textui::cmCancel}};
  // The literal is split because a hex escape takes in every hex digit after it: joined to the C
  // of "Choose" it would become the single character 0x3C.
  switch (RunChoiceDialog(owner, 50, 7, "Output", Rect(2, 2, 48, 4), "\x03" "Choose the destination of help text.",
                          kButtons)) {
    case textui::cmYes: return OutputChoice::kPrinter;
    case textui::cmNo: return OutputChoice::kDisk;
    // Any other command counts as Cancel, so nothing is written without a clear choice.
    default: return OutputChoice::kCancel;
  }
}

ExistingFileChoice RunExistingFileDialog(textui::Group& owner) {
  static const ButtonPlace kButtons[3] = {{Rect(3, 5, 17, 7), "~O~verwrite", textui::cmYes},
                                         {Rect(22, 5, 36, 7), "~A~ppend", textui::cmNo},
                                         {Rect(38, 5, 52, 7), "Cancel", textui::cmCancel}};
  // The split before "Do" is needed because D is a hex digit; the T of "The" is not.
  switch (RunChoiceDialog(owner, 57, 8, "Confirmation", Rect(2, 2, 55, 5),
                          "\x03The file already exists.\r\x03" "Do you wish to overwrite or append to the file?",
                          kButtons)) {
    case textui::cmYes: return ExistingFileChoice::kOverwrite;
    // cmNo stands for Append here and for Disk in the output dialog, so each switch has to match
    // its own button table.
    case textui::cmNo: return ExistingFileChoice::kAppend;
    default: return ExistingFileChoice::kCancel;
  }
}

std::optional<std::string> RunOutputFileDialog(textui::Group& owner) {
  textui::FileDialog dialog("*.TXT", "Output Help Text", "~N~ame", textui::fdOKButton | textui::fdHelpButton,
                            kOutputFileHistory);
  if (owner.ExecView(dialog) != textui::cmOK) return std::nullopt;
  return dialog.FileName();
}

HelpOutputPrompts StandardOutputPrompts() {
  HelpOutputPrompts prompts;
  prompts.choose_destination = RunOutputDialog;
  prompts.choose_file = RunOutputFileDialog;
  prompts.confirm_existing = RunExistingFileDialog;
  return prompts;
}

void RunHelpOutput(textui::Group& owner, HelpTopic& topic, HelpOutputState& state, const HelpOutputPrompts& prompts) {
  // Clears the answers of the last run first, so that an append chosen then cannot carry over to a
  // new file or the printer.
  state.destination.clear();
  state.append = false;
  // An unset function counts as Cancel; calling an empty std::function would throw.
  switch (prompts.choose_destination ? prompts.choose_destination(owner) : OutputChoice::kCancel) {
    case OutputChoice::kCancel:
      return;
    case OutputChoice::kPrinter:
      state.destination = kPrinterDestination;
      break;
    case OutputChoice::kDisk: {
      if (!prompts.choose_file) return;
      const std::optional<std::string> name = prompts.choose_file(owner);
      if (!name) return;
      // The destination holds 79 characters; a longer name cut down would name another file
      // than the one chosen, so such a name is treated as a destination that cannot be opened.
      if (name->size() > kDestinationMaxLength) return;
      state.destination = *name;
      if (DosFileExists(state.destination)) {
        // Without a function to ask, an existing file is left as it is.
        switch (prompts.confirm_existing ? prompts.confirm_existing(owner) : ExistingFileChoice::kCancel) {
          case ExistingFileChoice::kCancel: return;
          case ExistingFileChoice::kAppend: state.append = true; break;
          case ExistingFileChoice::kOverwrite: break;
        }
      }
      break;
    }
  }
  // Reached only for the printer, a new file or an existing one the user agreed to change; append
  // is true only after the Append answer.
  WriteHelpTextToDestination(topic, state.destination, state.append);
}

}  // namespace kirva::help
