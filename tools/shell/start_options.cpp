/*
 * Turns command-line parameters into start settings, and a start tool into its command and closing
 * line. ParseStartOptions begins with the defaults and passes each parameter in turn to
 * ApplyParameter, which changes at most one setting. The value helpers report failure without
 * touching their output, so a malformed parameter leaves the earlier value in place.
 */
#include "tools/shell/start_options.h"

#include <charconv>

#include "common/country_case_map.h"
#include "tools/shell/commands.h"

namespace kirva::shell {
namespace {

// The cast to unsigned keeps characters from 0x80 up from turning negative where char is signed.
char Upper(char c) { return static_cast<char>(CountryUpperCase(static_cast<std::uint8_t>(c))); }

// The text after the first "=", or nothing when the parameter has no "=".
bool ValueAfterEquals(const std::string& parameter, std::string* value) {
  const std::size_t at = parameter.find('=');
  if (at == std::string::npos) return false;
  *value = parameter.substr(at + 1);
  return true;
}

// A decimal signed 16-bit integer with an optional sign and nothing else around it.
bool ParseInt16(const std::string& text, std::int16_t* result) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars accepts a minus but no plus, so a plus is skipped here; the check after it
  // stops "+-3" from being read as -3.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return false;
  }
  if (first == last || (*first == '-' && first + 1 == last)) return false;
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // The test of end rejects "12x", where parsing stops after 12; the range test rejects 32768,
  // which fits int but not 16 signed bits.
  if (error != std::errc() || end != last || value < -32768 || value > 32767) return false;
  *result = static_cast<std::int16_t>(value);
  return true;
}

void ApplyToolLetter(char letter, StartOptions* options) {
  switch (Upper(letter)) {
    case 'H': options->start_tool = StartTool::kOnlineHelp; break;
    case 'M': options->start_tool = StartTool::kCalculator; break;
    case 'C': options->start_tool = StartTool::kCalendar; break;
    case 'N': options->start_tool = StartTool::kNotepad; break;
    case 'R': options->start_tool = StartTool::kRunDosCommand; break;
    default: break;
  }
}

void ApplyParameter(const std::string& parameter, StartOptions* options) {
  if (parameter.empty()) return;
  // This must come before the switch on the first letter, where T means a help topic. Only the
  // whole word matches, so "TVCOLORS=5" goes on and sets topic 5.
  if (CountryUpperCase(parameter) == "TVCOLORS") {
    options->keep_standard_colours = true;
    return;
  }
  std::string value;
  const bool has_value = ValueAfterEquals(parameter, &value);
  switch (Upper(parameter[0])) {
    case 'P':
      // An empty value is accepted and clears an earlier password.
      if (has_value) options->access_password = value.substr(0, kPasswordMaxLength);
      break;
    case 'T': {
      std::int16_t topic = 0;
      if (has_value && ParseInt16(value, &topic)) options->start_help_topic = topic;
      break;
    }
    case 'D':
      // Nothing sets this back to false, so a later "D=X" does not undo "D=H".
      if (has_value && !value.empty() && Upper(value[0]) == 'H') options->single_tool = true;
      break;
    case 'F':
      if (has_value) options->help_file_name = value.substr(0, kHelpFileNameMaxLength);
      break;
    case 'W':
      if (has_value && !value.empty()) ApplyToolLetter(value[0], options);
      break;
    default:
      break;
  }
}

}  // namespace

StartOptions ParseStartOptions(const std::vector<std::string>& parameters) {
  StartOptions options;
  for (const std::string& parameter : parameters) ApplyParameter(parameter, &options);
  return options;
}

std::uint16_t StartCommand(StartTool tool) {
  switch (tool) {
    case StartTool::kOnlineHelp: return cmd::kGeneralHelp;
    case StartTool::kCalculator: return cmd::kCalculator;
    case StartTool::kCalendar: return cmd::kCalendar;
    case StartTool::kNotepad: return cmd::kNotepad;
    case StartTool::kRunDosCommand: return cmd::kRunDosCommand;
  }
  // Reached only by a value outside the five named codes.
  return cmd::kQuit;
}

std::string UnloadingLine(StartTool tool) {
  std::string line = "Unloading ";
  switch (tool) {
    case StartTool::kOnlineHelp: line += "Online Help..."; break;
    case StartTool::kCalculator: line += "Calculator..."; break;
    case StartTool::kCalendar: line += "Calendar..."; break;
    case StartTool::kNotepad: line += "Note Pad..."; break;
    // No text is added, so the line stays "Unloading " with its trailing space.
    case StartTool::kRunDosCommand: break;
  }
  return line;
}

}  // namespace kirva::shell
