// kirvatls: the tools and help program. Reads its switches, keeps the caller's screen (the
// terminal's alternate screen), runs the application frame until it quits, then puts the
// caller's screen and cursor back and, in single-tool mode, writes the "Unloading " line on the
// bottom row and a line break after it. Exit code 0; 250 when the access password was refused
// three times, which ends the program at once with the terminal's modes restored but the
// caller's screen not put back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "kirva_version.h"

#include "platform/dos/dos_system.h"
#include "platform/dos/floppy_drive.h"
#include "platform/textui/terminal_backend.h"
#include "tools/shell/startup.h"
#include "tools/shell/tools_application.h"

namespace {

// The terminal, for the two moments the frame hands it over: a key press in the child's world
// and the immediate end with code 250 (modes restored, the screen left as it is).
textui::TerminalBackend* g_terminal = nullptr;

void WaitForKey() { g_terminal->WaitForKeySuspended(); }

[[noreturn]] void Terminate(int exit_code) {
  std::fflush(stdout);
  g_terminal->RestoreModesKeepScreen();
  std::_Exit(exit_code);
}

constexpr char kUsage[] =
    "Usage: kirvatls [SWITCH ...]\n"
    "The Kirvandelstrome tools: backup and restore of the data set, online help, calculator,\n"
    "notepad, calendar, DOS commands and a blackout screen, in a terminal of at least 80 x 25.\n"
    "\n"
    "Switches (case does not matter; only the first letter counts; the later of two wins):\n"
    "  D=H              single-tool mode: one tool over the caller's screen\n"
    "  W=H|M|C|N|R      the tool of single-tool mode: help, calculator, calendar, notepad,\n"
    "                   run DOS command\n"
    "  T=number         the help topic single-tool help starts at\n"
    "  F=name           the help file (default KIRVAHLP.HLP)\n"
    "  P=password       the access password that ends the blackout screen\n"
    "  TVCOLORS         keep the standard colours instead of reading KIRVACLR.DAT\n"
    "  --help, --version\n"
    "\n"
    "Settings: KIRVA_DRIVES, KIRVA_LPT1, KIRVA_MEMORY, KIRVA_SCREEN (see kirvatls(1)).\n"
    "Exit codes: 0 after a normal end, 250 when the access password was refused three times.\n";

// --help and --version, understood before the program's own switch rules (which would read
// them as switches of their first letter).
bool AnswerInformationSwitch(int argc, char** argv, int* exit_code) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("kirvatls %s\n", kKirvaVersion);
  } else {
    return false;
  }
  *exit_code = std::fflush(stdout) == 0 ? 0 : 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kirva::shell;
  if (int exit_code = 0; AnswerInformationSwitch(argc, argv, &exit_code)) return exit_code;
  // Drives A: and B: of the drive table are floppy disk images.
  dos::InstallFloppyDrives();
  const StartOptions options = ReadStartOptions(Cp437Parameters(argc, argv));

  std::string error;
  std::unique_ptr<textui::TerminalBackend> backend = textui::TerminalBackend::Open(0, 1, &error);
  if (backend == nullptr) {
    std::fprintf(stderr, "kirvatls: %s\n", error.c_str());
    return 1;
  }
  g_terminal = backend.get();
  FrameServices services = ProcessServices();
  services.wait_for_key = WaitForKey;
  services.terminate = Terminate;
  int bottom_row = 25;
  {
    ToolsApplication app(*backend, options, CallerScreen(), StartColourScheme(options), std::move(services));
    app.Run();
    bottom_row = backend->ScreenSize().y;
  }
  // Leaving the alternate screen puts the caller's screen and cursor back.
  backend.reset();
  // The line ends with a line break, so that whatever the caller writes next (a shell's prompt)
  // starts on a line of its own below it.
  if (options.single_tool) {
    dos::WriteStandardOutput("\x1b[" + std::to_string(bottom_row) + ";1H" + UnloadingLine(options.start_tool) +
                             "\r\n");
  }
  return 0;
}
