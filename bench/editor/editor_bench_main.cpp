// Drives the editor as the notepad holds it (a zoomed window, word wrap at its width - 1, the
// indicator and both scroll bars) and measures:
//  - the time per key, each key handled and the screen painted: typing 60 000 characters one
//    by one into a 65 519-byte buffer (nearly full at the end), then moving the cursor through
//    the whole text line by line and character by character; the anchor is 1 ms per key, and
//    `ratio editor_key_ms_over_1ms` is the slowest key (the best of three rounds for each key,
//    so that a busy machine's pauses do not count) over 1 ms;
//  - the time to reformat the whole 60 000-byte document (printed);
//  - the bytes the terminal backend writes for each character typed into the window, on a
//    pseudo terminal; the anchor is the framework's limit of 64 bytes, and
//    `ratio editor_terminal_bytes_per_key_over_64` is the largest count of a character that
//    stays on its screen row (a wrap or a scroll of the window repaints rows and is printed
//    apart) over 64.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/textui/commands.h"
#include "platform/textui/desktop.h"
#include "platform/textui/headless_backend.h"
#include "platform/textui/program.h"
#include "platform/textui/scroll_bar.h"
#include "platform/textui/status_line.h"
#include "platform/textui/terminal_backend.h"
#include "platform/textui/window.h"
#include "tools/editor/editor.h"
#include "tools/editor/editor_commands.h"
#include "tools/editor/indicator.h"

using namespace textui;
using editor::Editor;

namespace {

using Clock = std::chrono::steady_clock;

constexpr editor::TextPos kBufferSize = 65519;
constexpr size_t kTyped = 60000;

// Words of varied length, with an empty line after every 900 characters or so.
std::string SampleText(size_t length) {
  static const char* const kWords[] = {"the", "members", "of", "household", "gave", "a",
                                       "pledge", "to", "fund", "meeting.", "Attendance", "was",
                                       "recorded", "and", "deposits", "followed,", "as", "planned"};
  std::string text;
  size_t i = 0, since_break = 0;
  while (text.size() < length) {
    std::string word = kWords[(i * 7 + i / 5) % (sizeof kWords / sizeof kWords[0])];
    ++i;
    if (since_break > 900) {
      text += "\r\r";
      since_break = 0;
    } else if (!text.empty()) {
      text += ' ';
    }
    text += word;
    since_break += word.size() + 1;
  }
  text.resize(length);
  return text;
}

KeyCode KeyFor(char c) { return c == '\r' ? kbEnter : CharCode(static_cast<uint8_t>(c)); }

struct NotepadLike {
  Window* window;
  Editor* ed;
};

// A window over the whole desktop with the editor as the notepad lays it out.
NotepadLike OpenWindow(Program& app) {
  Rect r = app.GetDesktop()->GetExtent();
  auto w = std::make_unique<Window>(r, "BENCH.TXT", 1);
  w->colors_ = WindowColors::kGray;
  ScrollBar* h = w->StandardScrollBar(false);
  ScrollBar* v = w->StandardScrollBar(true);
  int height = r.b.y - r.a.y;
  auto* ind = w->Insert(std::make_unique<editor::Indicator>(Rect(2, height - 1, 16, height)));
  Rect inside = w->InteriorRect();
  auto* ed = w->Insert(std::make_unique<Editor>(inside, h, v, ind, kBufferSize));
  ed->SetWordWrap(true);
  ed->SetRightMargin(inside.b.x - inside.a.x - 1);
  Window* window = app.GetDesktop()->Insert(std::move(w));
  ed->Select();
  return {window, ed};
}

void SetUpProgram(Program& app, Point size) {
  app.SetStatusLine(std::make_unique<StatusLine>(
      Rect(0, size.y - 1, size.x, size.y), std::vector<StatusDef>{{0, 0xFFFF, {{"~Alt+X~ Exit", kbAltX, 1}}}}));
  app.SetDesktop(std::make_unique<Desktop>(Rect(0, 0, size.x, size.y - 1)));
}

// Milliseconds of each key: handled, then the screen painted.
std::vector<double> TimeKeys(Program& app, Editor& ed, const std::vector<KeyCode>& keys) {
  std::vector<double> ms;
  ms.reserve(keys.size());
  for (KeyCode k : keys) {
    auto t0 = Clock::now();
    Event e = Event::Key(k);
    ed.HandleEvent(e);
    app.UpdateScreen();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return ms;
}

struct Round {
  std::vector<double> typing, moving;
  double reformat_ms = 0;
  size_t length = 0;
  int refused = 0;
  int reformat_lines = 0;
};

Round RunRound(const std::string& text) {
  HeadlessBackend backend(80, 25);
  Program app(backend);
  SetUpProgram(app, {80, 25});
  NotepadLike pad = OpenWindow(app);
  // Start with enough text that the typed characters fill the buffer nearly to its end.
  // (Enter gives two bytes, and each wrap puts a line break where a blank was.)
  std::string start = SampleText(kBufferSize - kTyped - 1600);
  pad.ed->LoadText(start);
  int refused = 0;
  pad.ed->dialog = [&refused](int, editor::DialogRequest&) { ++refused; return cmOK; };
  Event end = Event::Key(kbCtrlPgDn);
  pad.ed->HandleEvent(end);
  app.UpdateScreen();
  Round round;
  std::vector<KeyCode> keys;
  for (char c : text) keys.push_back(KeyFor(c));
  round.typing = TimeKeys(app, *pad.ed, keys);
  round.length = pad.ed->TextLength();
  round.refused = refused;
  // Through the whole text: to the start, down every line, then right over the last lines.
  keys.assign({kbCtrlPgUp});
  for (int i = 0; i < pad.ed->LineCount(); ++i) keys.push_back(kbDown);
  for (int i = 0; i < 5000; ++i) keys.push_back(kbLeft);
  for (int i = 0; i < 5000; ++i) keys.push_back(kbRight);
  keys.push_back(kbCtrlPgUp);
  for (int i = 0; i < 5000; ++i) keys.push_back(kbPgDn);
  round.moving = TimeKeys(app, *pad.ed, keys);
  // Reformat a 60 000-byte document from its start.
  std::string doc = SampleText(60000);
  std::string crlf;
  for (char c : doc) crlf += c == '\r' ? std::string("\r\n") : std::string(1, c);
  crlf.resize(60000);
  pad.ed->LoadText(crlf);
  pad.ed->dialog = [](int number, editor::DialogRequest& r) {
    if (number == editor::edReformatDocument) r.reformat_from = 1;
    return number == editor::edReformatDocument ? cmOK : cmCancel;
  };
  auto t0 = Clock::now();
  pad.ed->ExecuteCommand(editor::cmReformatDocument);
  app.UpdateScreen();
  round.reformat_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  round.reformat_lines = pad.ed->LineCount();
  return round;
}

std::vector<double> BestOf(const std::vector<std::vector<double>>& rounds) {
  std::vector<double> best = rounds[0];
  for (const auto& r : rounds)
    for (size_t i = 0; i < best.size() && i < r.size(); ++i) best[i] = std::min(best[i], r[i]);
  return best;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

size_t Drain(int master) {
  size_t total = 0;
  char buf[8192];
  for (;;) {
    struct pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) return total;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return total;
    total += static_cast<size_t>(n);
  }
}

struct TerminalCounts {
  std::vector<size_t> same_row, other;
};

bool CountTerminalBytes(TerminalCounts& counts) {
  int master = -1, slave = -1;
  struct winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return false;
  }
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::string error;
  auto backend = TerminalBackend::Open(slave, slave, &error);
  if (!backend) {
    std::fprintf(stderr, "editor_bench: %s\n", error.c_str());
    return false;
  }
  {
    Program app(*backend);
    SetUpProgram(app, {80, 25});
    NotepadLike pad = OpenWindow(app);
    app.UpdateScreen();
    Drain(master);
    std::string text = SampleText(1500);  // the window's rows and some scrolling
    for (char c : text) {
      int row = pad.ed->CursorLine() - pad.ed->ScrollOffset().y;
      Event e = Event::Key(KeyFor(c));
      pad.ed->HandleEvent(e);
      app.UpdateScreen();
      size_t bytes = Drain(master);
      bool same_row = c != '\r' && pad.ed->CursorLine() - pad.ed->ScrollOffset().y == row &&
                      pad.ed->CursorColumn() > 0;
      (same_row ? counts.same_row : counts.other).push_back(bytes);
    }
  }
  backend.reset();
  close(slave);
  close(master);
  return !counts.same_row.empty();
}

}  // namespace

int main() {
  const std::string text = SampleText(kTyped);
  std::vector<std::vector<double>> typing, moving;
  std::vector<double> reformat;
  size_t final_length = 0;
  int reformat_lines = 0;
  for (int i = 0; i < 3; ++i) {
    Round r = RunRound(text);
    typing.push_back(r.typing);
    moving.push_back(r.moving);
    reformat.push_back(r.reformat_ms);
    final_length = r.length;
    reformat_lines = r.reformat_lines;
    if (r.refused != 0) std::printf("(%d characters refused: the buffer was full)\n", r.refused);
  }
  std::vector<double> t = BestOf(typing), m = BestOf(moving);
  double worst_typing = *std::max_element(t.begin(), t.end());
  double worst_moving = *std::max_element(m.begin(), m.end());
  std::printf("typing %zu characters (text %zu of %u bytes at the end): median %.4f ms, slowest %.4f ms per key\n",
              t.size(), final_length, kBufferSize, Median(t), worst_typing);
  std::printf("moving through the text (%zu keys): median %.4f ms, slowest %.4f ms per key\n", m.size(),
              Median(m), worst_moving);
  std::printf("reformatting a 60000-byte document: %.1f ms (best of 3), %d lines afterwards\n",
              *std::min_element(reformat.begin(), reformat.end()), reformat_lines);

  TerminalCounts counts;
  if (!CountTerminalBytes(counts)) return 1;
  std::vector<size_t> same = counts.same_row, other = counts.other;
  std::sort(same.begin(), same.end());
  std::sort(other.begin(), other.end());
  size_t total = 0;
  for (size_t b : same) total += b;
  std::printf("terminal bytes per character on its row: mean %.1f, median %zu, largest %zu (of %zu)\n",
              static_cast<double>(total) / static_cast<double>(same.size()), same[same.size() / 2], same.back(),
              same.size());
  if (!other.empty())
    std::printf("terminal bytes per character that wrapped, broke a line or scrolled: median %zu, largest %zu (of %zu)\n",
                other[other.size() / 2], other.back(), other.size());
  std::printf("ratio editor_key_ms_over_1ms %.3f\n", std::max(worst_typing, worst_moving) / 1.0);
  std::printf("ratio editor_terminal_bytes_per_key_over_64 %.3f\n", static_cast<double>(same.back()) / 64.0);
  return 0;
}
