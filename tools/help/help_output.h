// Printing or saving the topic on display (Alt+P in the help window): the "Output" dialog asks
// for the printer or a disk file; for a file the file dialog "Output Help Text" asks for its
// name, and an existing file is overwritten or appended to after the "Confirmation" dialog.
// A destination that cannot be opened, and a failed write, end the output without a message.
//
// The three questions are functions, so that a run can be scripted; the standard ones show the
// framework's dialogs centred in the group the help window is in.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/textui/group.h"
#include "tools/help/help_topic.h"

namespace kirva::help {

// Kept by the help window between outputs.
struct HelpOutputState {
  std::string destination;  // at most 79 characters; empty when none is chosen
  bool append = false;
  bool filter = true;       // the character filter, on for every help window
};

enum class OutputChoice { kCancel, kPrinter, kDisk };
enum class ExistingFileChoice { kCancel, kOverwrite, kAppend };

struct HelpOutputPrompts {
  std::function<OutputChoice(textui::Group& owner)> choose_destination;
  // The chosen file's full path; no value when cancelled.
  std::function<std::optional<std::string>(textui::Group& owner)> choose_file;
  std::function<ExistingFileChoice(textui::Group& owner)> confirm_existing;
};

inline constexpr std::size_t kDestinationMaxLength = 79;
inline constexpr const char* kPrinterDestination = "LPT1";
inline constexpr std::uint16_t kOutputFileHistory = 5000;  // history list of the file dialog's name line

// The standard dialogs.
OutputChoice RunOutputDialog(textui::Group& owner);
std::optional<std::string> RunOutputFileDialog(textui::Group& owner);
ExistingFileChoice RunExistingFileDialog(textui::Group& owner);
HelpOutputPrompts StandardOutputPrompts();

// Asks for the destination and writes `topic` there (wrapped at 78 columns; the viewer wraps it
// back at its own width when it draws next).
void RunHelpOutput(textui::Group& owner, HelpTopic& topic, HelpOutputState& state, const HelpOutputPrompts& prompts);

}  // namespace kirva::help
