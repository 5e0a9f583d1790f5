// What the frame takes from outside: the time of day, the command interpreter, standard output,
// a key press outside the framework, and the immediate end of the process. The program wires
// these to the DOS layer; tests give fakes.
#pragma once

#include <functional>
#include <string>

#include "tools/shell/clock_view.h"

namespace kirva::shell {

struct FrameServices {
  std::function<TimeOfDay()> time_of_day;
  // Runs one command line through the command interpreter, the line exactly as typed.
  std::function<void(const std::string& line)> run_command_line;
  // Runs the command interpreter for interactive use until the user leaves it.
  std::function<void()> run_shell;
  std::function<void(const std::string& text)> write_standard_output;
  // Waits for one key press while the terminal belongs to the child's world; the key is consumed.
  std::function<void()> wait_for_key;
  // Ends the process at once with this exit code; restores the terminal's modes only.
  std::function<void(int exit_code)> terminate;
};

}  // namespace kirva::shell
