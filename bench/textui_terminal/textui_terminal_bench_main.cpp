// Types characters into an input line that fills a zoomed window, through the terminal backend
// on a pseudo terminal, and counts the bytes written to the terminal for each character. The
// anchor is the limit of 64 bytes per character: `ratio textui_typing_bytes` is the largest
// count of any character over 64 (below 1 meets the goal for every character typed).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/textui/desktop.h"
#include "platform/textui/input_line.h"
#include "platform/textui/program.h"
#include "platform/textui/status_line.h"
#include "platform/textui/terminal_backend.h"
#include "platform/textui/window.h"

using namespace textui;

namespace {

// Reads what the program wrote until the terminal stays quiet for a moment.
size_t Drain(int master) {
  size_t total = 0;
  char buf[4096];
  for (;;) {
    struct pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 30) <= 0) return total;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return total;
    total += static_cast<size_t>(n);
  }
}

}  // namespace

int main() {
  int master = -1, slave = -1;
  struct winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return 1;
  }
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::string error;
  auto backend = TerminalBackend::Open(slave, slave, &error);
  if (!backend) {
    std::fprintf(stderr, "textui_terminal_bench: %s\n", error.c_str());
    return 1;
  }
  std::vector<size_t> per_char;
  size_t full_paint = 0;
  {
    Program app(*backend);
    app.SetStatusLine(std::make_unique<StatusLine>(Rect(0, 24, 80, 25), std::vector<StatusDef>{{0, 0xFFFF, {{"~Alt+X~ Exit", kbAltX, 1}}}}));
    app.SetDesktop(std::make_unique<Desktop>(Rect(0, 0, 80, 24)));
    auto w = std::make_unique<Window>(Rect(0, 0, 80, 24), "Typing", 1);
    auto* line = w->Insert(std::make_unique<InputLine>(Rect(1, 1, 79, 2), 200));
    app.GetDesktop()->Insert(std::move(w));
    line->Select();
    app.UpdateScreen();
    full_paint = Drain(master);
    const char text[] = "The quick brown fox jumps over the lazy dog";
    for (const char* c = text; *c != 0; ++c) {
      if (write(master, c, 1) != 1) break;
      Event e;
      for (int tries = 0; tries < 50 && e.what == evNothing; ++tries) app.GetEvent(e);
      app.HandleEvent(e);
      app.UpdateScreen();
      per_char.push_back(Drain(master));
    }
  }
  backend.reset();
  close(slave);
  close(master);
  if (per_char.empty()) return 1;
  std::vector<size_t> sorted = per_char;
  std::sort(sorted.begin(), sorted.end());
  size_t median = sorted[sorted.size() / 2];
  std::printf("full screen paint: %zu bytes\n", full_paint);
  std::printf("typing one character: median %zu bytes, largest %zu (of %zu characters)\n", median,
              sorted.back(), sorted.size());
  std::printf("ratio textui_typing_bytes %.3f\n", static_cast<double>(sorted.back()) / 64.0);
  return 0;
}
