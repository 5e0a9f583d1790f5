// The start-up steps of kirvatls that read the process's world through the DOS layer: the
// parameters in code page 437, the switches with the help file search, the colour file unless
// TVCOLORS, the caller's saved screen (setting KIRVA_SCREEN), and the frame's services (clock,
// command interpreter, standard output). The program's main adds what needs the terminal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/shell/colour_scheme.h"
#include "tools/shell/frame_services.h"
#include "tools/shell/saved_screen.h"
#include "tools/shell/start_options.h"

namespace kirva::shell {

inline constexpr const char* kScreenSetting = "KIRVA_SCREEN";

// The command-line parameters (UTF-8 on the host) as code page 437 texts; a parameter that has
// no exact code page 437 form is kept byte for byte.
std::vector<std::string> Cp437Parameters(int argc, char** argv);

// The switches, then the help file name replaced by its full path when the search finds it.
StartOptions ReadStartOptions(const std::vector<std::string>& parameters);

// The colour file's scheme in use, or no value (TVCOLORS given, no usable file).
std::optional<ColourScheme> StartColourScheme(const StartOptions& options);

// The caller's text screen from the file KIRVA_SCREEN names (a host or DOS path), or a blank
// one when it is not set or is no screen of 25 or 50 rows.
SavedScreen CallerScreen();

// Clock, command interpreter and standard output of the process; `wait_for_key` and
// `terminate` are left for the program to fill in.
FrameServices ProcessServices();

}  // namespace kirva::shell
