/*
 * Picks the screen class by asking isatty about the descriptor.
 */
#include "platform/screen/screen_factory.h"

#include <unistd.h>

#include <csignal>

#include "platform/screen/plain_text_screen.h"
#include "platform/screen/terminal_screen.h"

namespace kirva::screen {

std::unique_ptr<Screen> MakeScreenFor(int fd, WriteFailureHandler on_failure) {
  // Holds for the whole process; otherwise writing to a closed pipe would end the program before
  // write could return an error.
  std::signal(SIGPIPE, SIG_IGN);
  if (isatty(fd) == 1) return std::make_unique<TerminalScreen>(fd, std::move(on_failure));
  return std::make_unique<PlainTextScreen>(fd, std::move(on_failure));
}

std::unique_ptr<Screen> MakeStandardOutputScreen(WriteFailureHandler on_failure) {
  return MakeScreenFor(STDOUT_FILENO, std::move(on_failure));
}

}  // namespace kirva::screen
