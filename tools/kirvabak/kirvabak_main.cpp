// kirvabak: backup, restore, list and verify of Kirvandelstrome backup sets from the command line.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "platform/dos/floppy_drive.h"
#include "tools/kirvabak/kirvabak_program.h"

int main(int argc, char** argv) {
  // Floppy drives of the drive table are disk images served through the FAT12 adapter.
  dos::InstallFloppyDrives();
  std::vector<std::string> args(argv + 1, argv + argc);
  auto read_line = []() -> std::optional<std::string> {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    return line;
  };
  kirva::backup::InstallInterruptHandlers();
  const int code = kirva::backup::RunKirvabak(args, read_line, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
  // Ended by a signal, after the run has cleaned up: the caller sees the signal.
  if (const int signal = kirva::backup::InterruptSignal(); signal != 0) {
    std::cout.flush();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return code;
}
