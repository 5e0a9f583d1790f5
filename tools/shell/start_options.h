// Start-up settings of kirvatls, read once from the command line and fixed afterwards.
// `ParseStartOptions` examines every parameter by itself, first to last; the later of two
// parameters that set the same setting wins; only a parameter's first letter (or the whole word
// TVCOLORS) decides what it sets; anything malformed is ignored without a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kirva::shell {

// Codes of the one tool that single-tool mode opens.
enum class StartTool : std::uint8_t {
  kOnlineHelp = 0,
  kCalculator = 1,
  kCalendar = 2,
  kNotepad = 3,
  kRunDosCommand = 4,
};

inline constexpr std::size_t kPasswordMaxLength = 10;
inline constexpr std::size_t kHelpFileNameMaxLength = 79;
inline constexpr const char* kStandardHelpFileName = "KIRVAHLP.HLP";

struct StartOptions {
  bool single_tool = false;
  StartTool start_tool = StartTool::kOnlineHelp;
  std::int16_t start_help_topic = 0;
  std::string help_file_name = kStandardHelpFileName;  // code page 437
  std::string access_password;                         // code page 437, case kept; empty = none
  bool keep_standard_colours = false;
};

// Reads the parameters (code page 437 texts, without the program name).
StartOptions ParseStartOptions(const std::vector<std::string>& parameters);

// The command posted as the first event in single-tool mode.
std::uint16_t StartCommand(StartTool tool);

// The line written on the bottom row after single-tool mode ends: "Unloading " and the tool's text.
std::string UnloadingLine(StartTool tool);

}  // namespace kirva::shell
