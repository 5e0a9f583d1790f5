// kirvatls: the tools and help program. Reads its switches, keeps the caller's screen (the
// terminal's alternate screen), runs the application frame until it quits, then puts the
// caller's screen and cursor back and, in single-tool mode, writes the "Unloading " line on the
// bottom row. Exit code 0; 250 when the access password was refused three times, which ends
// the program at once with the terminal's modes restored but the caller's screen not put back.
#include <termios.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/dos/dos_system.h"
#include "platform/dos/floppy_drive.h"
#include "platform/textui/terminal_backend.h"
#include "tools/shell/startup.h"
#include "tools/shell/tools_application.h"

namespace {

// The terminal's modes as the caller left them, for the immediate end with exit code 250.
struct termios g_caller_modes;
bool g_have_caller_modes = false;

// One key press while the child's world owns the terminal: no echo, no line editing, for one
// key; every byte the key sends is taken.
void WaitForKey() {
  struct termios modes;
  if (tcgetattr(0, &modes) != 0) {
    std::fgetc(stdin);
    return;
  }
  struct termios raw = modes;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &raw);
  std::fgetc(stdin);
  // The rest of a key that sends several bytes (an escape sequence) is consumed too.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 1;
  tcsetattr(0, TCSANOW, &raw);
  while (std::fgetc(stdin) != EOF) {
  }
  std::clearerr(stdin);
  tcsetattr(0, TCSANOW, &modes);
}

// Ends the process at once: the terminal's modes go back to the caller's (line editing, echo,
// no mouse reports, no extended keys, a visible cursor, plain character attributes, so that
// what the caller writes next is not in the last colour drawn), but the screen stays as it is.
[[noreturn]] void Terminate(int exit_code) {
  if (g_have_caller_modes) tcsetattr(0, TCSANOW, &g_caller_modes);
  dos::WriteStandardOutput("\x1b[>4m\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?1l\x1b>\x1b[?25h\x1b[0m");
  std::fflush(stdout);
  std::_Exit(exit_code);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kirva::shell;
  // Drives A: and B: of the drive table are floppy disk images.
  dos::InstallFloppyDrives();
  const StartOptions options = ReadStartOptions(Cp437Parameters(argc, argv));
  g_have_caller_modes = tcgetattr(0, &g_caller_modes) == 0;

  std::string error;
  std::unique_ptr<textui::TerminalBackend> backend = textui::TerminalBackend::Open(0, 1, &error);
  if (backend == nullptr) {
    std::fprintf(stderr, "kirvatls: %s\n", error.c_str());
    return 1;
  }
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
  if (options.single_tool) {
    dos::WriteStandardOutput("\x1b[" + std::to_string(bottom_row) + ";1H" + UnloadingLine(options.start_tool));
  }
  return 0;
}
