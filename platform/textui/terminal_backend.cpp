/*
 * Paints character cells on a terminal and turns its raw input bytes and some signals into events.
 * ncurses sets up the modes and draws the too-small notice, while Present writes cells straight to
 * the descriptor. The two writers share one terminal, so HandOutputToCurses must run before
 * ncurses draws over painted cells or leaves. Signal handlers only set flags, which PollEvent
 * turns into a resize event or a closed backend. A size change or a resume drops the record of
 * shown cells, and the next Present then writes them all.
 */
#include "platform/textui/terminal_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "common/cp437.h"
#include "platform/textui/commands.h"

namespace textui {

namespace {

// The handlers do nothing but set these flags, because ncurses and allocation are off limits
// inside a handler. CheckSignals acts on them between polls.
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_lost = 0;
volatile std::sig_atomic_t g_suspended = 0;

void OnResize(int) { g_resized = 1; }
void OnLost(int) { g_lost = 1; }
// Ctrl+C typed while a child has the terminal reaches the whole foreground group: it is meant
// for the child, not for us.
void OnInterrupt(int) {
  if (!g_suspended) g_lost = 1;
}

struct SavedSignals {
  struct sigaction winch, hup, term, intr;
  bool saved = false;
} g_saved;

// Must run before newterm: ncurses sets its own SIGINT, SIGTERM and SIGWINCH handlers only where
// the default action still stands.
void InstallSignals() {
  struct sigaction sa;
  // Zeroed flags mean no SA_RESTART, so a signal breaks a blocking read with EINTR and the waiting
  // loop gets to look at the flags.
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, &g_saved.winch);
  sa.sa_handler = OnLost;
  sigaction(SIGHUP, &sa, &g_saved.hup);
  sigaction(SIGTERM, &sa, &g_saved.term);
  sa.sa_handler = OnInterrupt;
  sigaction(SIGINT, &sa, &g_saved.intr);
  g_saved.saved = true;
}

void RestoreSignals() {
  if (!g_saved.saved) return;
  sigaction(SIGWINCH, &g_saved.winch, nullptr);
  sigaction(SIGHUP, &g_saved.hup, nullptr);
  sigaction(SIGTERM, &g_saved.term, nullptr);
  sigaction(SIGINT, &g_saved.intr, nullptr);
  g_saved.saved = false;
}

// Curses colour numbers of the CGA colours 0..7.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// ASCII stand-ins for code page 437 characters on a terminal without UTF-8.
char AsciiStandIn(uint8_t c) {
  if (c >= 32 && c < 127) return static_cast<char>(c);
  // The single cases come before the ranges below, which overlap them: 196 gives '-' here, while
  // the corner 218 falls through to '+'.
  switch (c) {
    case 176: case 177: return ':';
    case 178: case 219: case 221: case 222: case 254: return '#';
    case 220: case 223: return ' ';  // half blocks (button shadows) would look heavier than meant
    case 179: case 186: return '|';
    case 196: case 205: return '-';
    case 16: case 26: return '>';
    case 17: case 27: return '<';
    case 24: case 30: return '^';
    case 25: case 31: return 'v';
    case 18: return '|';
    case 7: case 249: case 250: return '.';
    default: break;
  }
  if (c >= 179 && c <= 218) return '+';
  if (c >= 128 && c <= 165) {
    // Accented letters: their base letter is near enough.
    static const char kBase[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?";
    // The table starts at 128, so 130 takes index 2, 'e'. It must cover every code up to 165.
    return kBase[c - 128];
  }
  return c == 0 ? ' ' : '?';
}

constexpr uint8_t kPenBold = 1, kPenReverse = 2, kPenUnderline = 4;

// A terminfo string, null when the terminal lacks it.
const char* Capability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  // tigetstr answers -1 for a name that is not a string capability and null for one the terminal
  // lacks; both become null here.
  return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

// A terminfo string as it goes to the terminal: tputs takes out the padding marks ($<5>).
std::string* g_expanded = nullptr;
// tputs passes its callback nothing but the character, so the target string travels in g_expanded.
// Expand therefore cannot be nested or used from two threads.
int ExpandChar(int c) {
  g_expanded->push_back(static_cast<char>(c));
  return c;
}
std::string Expand(const char* s) {
  std::string out;
  // A missing capability expands to nothing, so callers may append the result without a test of
  // their own.
  if (s == nullptr) return out;
  g_expanded = &out;
  tputs(s, 1, ExpandChar);
  g_expanded = nullptr;
  return out;
}

// What a cell's character shows as: its Unicode glyph, or its ASCII stand-in.
char32_t ShownGlyph(uint8_t c, bool utf8) {
  char32_t glyph = utf8 ? kirva::Cp437GlyphToUnicode(c) : static_cast<unsigned char>(AsciiStandIn(c));
  return glyph == 0 ? U' ' : glyph;
}

// The keys named here must match those LeavesTooSmallScreen accepts.
constexpr char kTooSmallHowToLeave[] = "Enlarge the window, or press Esc, Alt+Q or Ctrl+C to leave.";

bool LeavesTooSmallScreen(KeyCode code) { return code == kbEsc || code == kbAltQ || code == kbCtrlC; }

}  // namespace

TerminalBackend::TerminalBackend(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

std::unique_ptr<TerminalBackend> TerminalBackend::Open(int in_fd, int out_fd, std::string* error) {
  if (!isatty(in_fd) || !isatty(out_fd)) {
    if (error != nullptr) *error = "no terminal: standard input and output must be a terminal";
    return nullptr;
  }
  std::unique_ptr<TerminalBackend> b(new TerminalBackend(in_fd, out_fd));
  // On failure screen_ is still null, so the destructor that runs here returns at once; Start has
  // undone its own steps.
  if (!b->Start(error)) return nullptr;
  return b;
}

bool TerminalBackend::Start(std::string* error) {
  // The locale has to be set before nl_langinfo is asked and before newterm, since ncurses also
  // takes its character encoding from it.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  // ncurses gets streams on duplicates, so that closing them later leaves the caller's descriptors
  // open.
  int in_copy = dup(in_fd_), out_copy = dup(out_fd_);
  FILE* in = in_copy >= 0 ? fdopen(in_copy, "r") : nullptr;
  FILE* out = out_copy >= 0 ? fdopen(out_copy, "w") : nullptr;
  if (in == nullptr || out == nullptr) {
    // Once fdopen succeeds the stream owns its descriptor, so each side is closed through either
    // fclose or close, not both.
    if (in != nullptr) fclose(in); else if (in_copy >= 0) close(in_copy);
    if (out != nullptr) fclose(out); else if (out_copy >= 0) close(out_copy);
    if (error != nullptr) *error = "cannot open the terminal";
    return false;
  }
  caller_modes_ = std::make_unique<struct termios>();
  // Read before newterm and raw() change the modes, because RestoreModesKeepScreen puts these very
  // settings back.
  if (tcgetattr(in_fd_, caller_modes_.get()) != 0) caller_modes_.reset();
  InstallSignals();
  SCREEN* s = newterm(nullptr, out, in);
  if (s == nullptr) {
    RestoreSignals();
    fclose(in);
    fclose(out);
    if (error != nullptr) *error = "cannot drive this terminal (check TERM)";
    return false;
  }
  screen_ = s;
  in_file_ = in;
  out_file_ = out;
  set_term(s);
  // Raw mode delivers a typed Ctrl+C as a byte for the decoder. A SIGINT while we hold the
  // terminal thus comes from elsewhere.
  raw();
  noecho();
  nonl();
  // Escape sequences are decoded by InputDecoder, so ncurses must not switch the keypad into its
  // own mode.
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  // The cells are written with the terminal's own strings rather than through ncurses's
  // screen copy: ncurses puts the terminal back to its plain colours after every refresh, which
  // costs two colour changes on every key. ncurses keeps the modes, the notice and the exit.
  cup_ = Capability("cup");
  hpa_ = Capability("hpa");
  sgr0_ = Capability("sgr0");
  bold_ = Capability("bold");
  rev_ = Capability("rev");
  smul_ = Capability("smul");
  setaf_ = Capability("setaf");
  setab_ = Capability("setab");
  // Both strings are replaced together, as PenFor picks one colour numbering for foreground and
  // background alike.
  if (setaf_ == nullptr || setab_ == nullptr) {
    setaf_ = Capability("setf");
    setab_ = Capability("setb");
    ansi_colors_ = false;
  }
  rep_ = Capability("rep");
  // With automatic margins and no delayed wrap, a character in the bottom right corner scrolls the
  // whole screen. Present leaves that cell alone on such terminals.
  last_cell_scrolls_ = tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
  if (has_colors() && setaf_ != nullptr && setab_ != nullptr && cup_ != nullptr) {
    start_color();
    colors_ = COLORS;
    mode_ = PaletteMode::kColor;
  } else {
    colors_ = 0;
    mode_ = tigetstr(const_cast<char*>("rev")) != nullptr ? PaletteMode::kBlackWhite : PaletteMode::kMonochrome;
  }
  ReadSize();
  CursesRefresh();
  ModesOn();
  return true;
}

// The order matters: our modes go off before endwin, the SCREEN is deleted before the streams it
// uses are closed, and the old signal handlers return last. After Suspend or
// RestoreModesKeepScreen the terminal has already been given back, so only the memory, streams and
// handlers remain.
TerminalBackend::~TerminalBackend() {
  if (screen_ == nullptr) return;
  set_term(static_cast<SCREEN*>(screen_));
  if (!suspended_ && !released_) {
    HandOutputToCurses();
    ModesOff();
    endwin();
  }
  delscreen(static_cast<SCREEN*>(screen_));
  fclose(static_cast<FILE*>(in_file_));
  fclose(static_cast<FILE*>(out_file_));
  RestoreSignals();
}

void TerminalBackend::WriteRaw(const char* s) { WriteRaw(s, std::strlen(s)); }

void TerminalBackend::WriteRaw(const char* s, size_t n) {
  // ncurses output may still sit in the stream, while this writes to the descriptor directly.
  // Flushing first keeps the two in order.
  fflush(static_cast<FILE*>(out_file_));
  while (n > 0) {
    ssize_t w = write(out_fd_, s, n);
    // A signal such as a resize may interrupt the write; the remaining bytes are tried again. Any
    // other failure drops them.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

void TerminalBackend::ModesOn() {
  // Button-event mouse tracking in the SGR form, and xterm's modifyOtherKeys so that Ctrl+M,
  // Ctrl+I, Ctrl+H and Ctrl or Alt with any key keep their own codes.
  WriteRaw("\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[>4;2m");
}

// Switches off in the reverse order of ModesOn; the key modifier setting goes back to its default.
void TerminalBackend::ModesOff() { WriteRaw("\x1b[>4m\x1b[?1006l\x1b[?1002l\x1b[?1000l"); }

void TerminalBackend::ReadSize() {
  struct winsize ws;
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  } else {
    rows_ = LINES;
    cols_ = COLS;
  }
  // ncurses's windows must follow the real size, or the notice would be laid out for the old one.
  if (rows_ != LINES || cols_ != COLS) resize_term(rows_, cols_);
  too_small_ = rows_ < 25 || cols_ < 80;
  shown_valid_ = false;
}

// Never reports less than 80 x 25, so the views keep a workable layout while the notice is up: a
// window of 100 x 20 is reported as 100 x 25.
Point TerminalBackend::ScreenSize() const { return {cols_ < 80 ? 80 : cols_, rows_ < 25 ? 25 : rows_}; }

uint64_t TerminalBackend::NowMs() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TerminalBackend::Sleep(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Frequency and duration are ignored; the terminal has just its own bell.
void TerminalBackend::Beep(int, int) {
  set_term(static_cast<SCREEN*>(screen_));
  beep();
}

void TerminalBackend::HandOutputToCurses() {
  out_.clear();
  AppendPen(PenFor(0x07));
  // ncurses leaves the cursor on the bottom line's first cell after each of its refreshes
  // (CursesRefresh) and moves it from there.
  AppendMove(rows_ - 1, 0);
  WriteRaw(out_.data(), out_.size());
  out_.clear();
  // ncurses writes next, so neither the pen nor the cursor can be relied on until the next paint
  // sets them afresh.
  pen_known_ = false;
  at_y_ = at_x_ = -1;
}

void TerminalBackend::CursesRefresh() {
  move(std::max(LINES - 1, 0), 0);
  refresh();
}

void TerminalBackend::ShowNotice() {
  // What ncurses last drew is gone once the cells were written over it.
  if (painted_) {
    HandOutputToCurses();
    // Makes the next refresh clear and redraw everything; otherwise ncurses would send only
    // differences from a picture that is no longer there.
    clearok(curscr, TRUE);
    painted_ = false;
  }
  erase();
  char line[96];
  std::snprintf(line, sizeof line, "The screen needs at least 80 x 25 (now %d x %d).", cols_, rows_);
  mvaddnstr(0, 0, line, cols_);
  if (rows_ > 1) mvaddnstr(1, 0, kTooSmallHowToLeave, cols_);
  curs_set(0);
  // curs_set was called without Present knowing, so the shape it recorded no longer holds.
  shown_cursor_shape_ = 0xFFFF;
  CursesRefresh();
  shown_valid_ = false;
}

// Compares each cell with shown_, collects the output for the differing ones in out_, and sends it
// in one go. Does nothing while a child has the terminal or after closing.
void TerminalBackend::Present(const ScreenBuffer& screen) {
  if (closed_ || suspended_) return;
  set_term(static_cast<SCREEN*>(screen_));
  if (too_small_) {
    ShowNotice();
    return;
  }
  if (!shown_valid_ || shown_.Width() != screen.Width() || shown_.Height() != screen.Height()) {
    shown_.Resize(screen.Width(), screen.Height());
    shown_valid_ = false;
  }
  if (!shown_valid_) {
    pen_known_ = false;
    at_y_ = at_x_ = -1;
  }
  // ncurses's own copy goes blank, so that its refresh on resuming shows no old notice.
  if (!painted_) erase();
  out_.clear();
  // The buffer may be larger or smaller than the terminal, for instance just after a resize; only
  // the common part is written.
  int h = std::min(screen.Height(), rows_), w = std::min(screen.Width(), cols_);
  for (int y = 0; y < h; ++y) {
    const Cell* row = screen.Row(y);
    Cell* old = shown_.Row(y);
    for (int x = 0; x < w; ++x) {
      if (shown_valid_ && row[x] == old[x]) continue;
      old[x] = row[x];
      // The cell is recorded above although it is not written, so it is not taken for a change at
      // every paint.
      if (last_cell_scrolls_ && y == rows_ - 1 && x == cols_ - 1) continue;
      AppendMove(y, x);
      int run = 1;
      while (x + run < w && row[x + run] == row[x] && !(shown_valid_ && old[x + run] == row[x])) ++run;
      // A run must not reach the scrolling corner either. With 80 columns, a run of 10 from column
      // 70 becomes 9, and the corner is then skipped by the test above.
      if (last_cell_scrolls_ && y == rows_ - 1 && x + run == cols_) --run;
      if (run > 1 && AppendRepeat(row[x], run)) {
        // old[x] was recorded already, but the rest of the run was not; without this those cells
        // would count as changed next time.
        std::copy(row + x, row + x + run, old + x);
        // The loop's own increment supplies the last step.
        x += run - 1;
        continue;
      }
      AppendCell(row[x]);
    }
  }
  shown_valid_ = true;
  uint16_t shape = screen.CursorVisible() ? screen.cursor_shape : kCursorHidden;
  if (shape != kCursorHidden) AppendMove(screen.cursor.y, screen.cursor.x);
  WriteRaw(out_.data(), out_.size());
  painted_ = true;
  if (shape != shown_cursor_shape_) {
    curs_set(shape == kCursorHidden ? 0 : shape == kCursorBlock ? 2 : 1);
    // curs_set writes through the stream, which would otherwise hold the change back until a later
    // flush.
    fflush(static_cast<FILE*>(out_file_));
    shown_cursor_shape_ = shape;
  }
}

// Splits a CGA attribute into foreground (low four bits) and background (high four). For 0x1E,
// yellow on blue, 16 ANSI colours give 11 on 4; with 8 colours it is bold 3 on 4, and a bright
// background loses its bright bit. Without colour the numbers stay -1 and only attributes tell
// cells apart: 0x70 shows reversed, 0x0F bold.
TerminalBackend::Pen TerminalBackend::PenFor(uint8_t a) const {
  Pen pen;
  int fg = a & 0x0F, bg = (a >> 4) & 0x0F;
  if (mode_ == PaletteMode::kColor) {
    if (colors_ < 16) {
      if (fg >= 8) pen.attrs |= kPenBold;
      fg &= 7;
      bg &= 7;
    }
    // The CGA order is setf's own; setaf counts red before blue.
    pen.fg = ansi_colors_ ? kCursesColor[fg & 7] + (fg & 8) : fg;
    pen.bg = ansi_colors_ ? kCursesColor[bg & 7] + (bg & 8) : bg;
  } else {
    if (bg >= 7 || bg == 3 || bg == 2 || bg == 6) pen.attrs |= kPenReverse;
    if (fg >= 9 || (fg == 7 && bg >= 7)) pen.attrs |= kPenBold;
    if (fg == 1 && bg == 0 && mode_ == PaletteMode::kMonochrome) pen.attrs |= kPenUnderline;
  }
  return pen;
}

// Sends only the difference from the pen the terminal holds. Adding bold costs one string;
// dropping it costs a reset and both colours again.
void TerminalBackend::AppendPen(const Pen& pen) {
  if (pen_known_ && pen == pen_) return;
  auto put = [this](const char* s) { out_ += Expand(s); };
  // An attribute goes off only with all of them (and, on most terminals, the colours).
  if (!pen_known_ || (pen_.attrs & ~pen.attrs) != 0) {
    put(sgr0_);
    // The default pen has colours of -1, so the comparisons below send the colours anew after the
    // reset.
    pen_ = Pen{};
  }
  uint8_t on = static_cast<uint8_t>(pen.attrs & ~pen_.attrs);
  if (on & kPenBold) put(bold_);
  if (on & kPenReverse) put(rev_);
  if (on & kPenUnderline) put(smul_);
  // The test for -1 also keeps a null colour string away from tiparm on terminals without colour.
  if (pen.fg >= 0 && pen.fg != pen_.fg) put(tiparm(setaf_, pen.fg));
  if (pen.bg >= 0 && pen.bg != pen_.bg) put(tiparm(setab_, pen.bg));
  pen_ = pen;
  pen_known_ = true;
}

void TerminalBackend::AppendMove(int y, int x) {
  if (y == at_y_ && x == at_x_) return;
  std::string move = cup_ != nullptr ? Expand(tiparm(cup_, y, x)) : "";
  // Within a row the shorter string wins. On an ANSI terminal, row 10 and column 40 take 8 bytes
  // as a full move but 5 as a column move.
  if (y == at_y_ && hpa_ != nullptr) {
    std::string column = Expand(tiparm(hpa_, x));
    if (move.empty() || column.size() < move.size()) move = column;
  }
  out_ += move;
  at_y_ = y;
  at_x_ = x;
}

bool TerminalBackend::AppendRepeat(const Cell& cell, int count) {
  // The terminal repeats a one-byte character (in the pen it was written with); worth it for
  // more than a few cells.
  char32_t glyph = ShownGlyph(cell.ch, utf8_);
  // Refuses before anything is appended, so Present can write the cell singly instead.
  if (rep_ == nullptr || count < 8 || glyph >= 0x80) return false;
  AppendPen(PenFor(cell.attr));
  out_ += Expand(tiparm(rep_, static_cast<int>(glyph), count));
  at_x_ += count;
  // As in AppendCell, a run ending at the right edge, such as 70 cells from column 10 of 80,
  // leaves the position unknown and forces a full move.
  if (at_x_ >= cols_) at_y_ = at_x_ = -1;
  return true;
}

void TerminalBackend::AppendCell(const Cell& cell) {
  AppendPen(PenFor(cell.attr));
  char32_t glyph = ShownGlyph(cell.ch, utf8_);
  if (glyph < 0x80) out_ += static_cast<char>(glyph);
  else out_ += kirva::EncodeUtf8(glyph);
  // Past the last column the terminal's cursor is in its wrap state: known to be nowhere.
  if (++at_x_ >= cols_) at_y_ = at_x_ = -1;
}

// True means `event` was filled in. False may also mean the terminal was lost, so the caller has
// to look at closed_ afterwards.
bool TerminalBackend::CheckSignals(Event& event) {
  // This flag is not cleared: losing the terminal is final.
  if (g_lost) {
    closed_ = true;
    return false;
  }
  if (g_resized) {
    // Cleared before the size is read, so a resize arriving meanwhile raises it again and is
    // handled in the next round.
    g_resized = 0;
    set_term(static_cast<SCREEN*>(screen_));
    ReadSize();
    clearok(curscr, TRUE);
    event = Event::Broadcast(cmScreenResized);
    return true;
  }
  return false;
}

// Each round serves signals first, then queued events, and only then sleeps in poll until the
// nearest deadline: the caller's wait, an unfinished escape sequence, or the next mouse repeat.
// False means time ran out or the backend closed.
bool TerminalBackend::PollEvent(Event& event, int wait_ms) {
  if (closed_) return false;
  const uint64_t start = NowMs();
  for (;;) {
    if (CheckSignals(event)) return true;
    if (closed_) return false;
    while (queue_pos_ < queue_.size()) {
      Event e = queue_[queue_pos_++];
      // The event has been copied out, so the queue can be emptied and its index restarted once
      // the last one is taken.
      if (queue_pos_ == queue_.size()) {
        queue_.clear();
        queue_pos_ = 0;
      }
      if (e.what & evMouse) {
        last_mouse_ms_ = NowMs();
        // A real mouse event starts the longer first delay again. A held button repeats after 300
        // ms and then every 80 ms: at 300, 380, 460.
        repeating_ = false;
      }
      if (too_small_) {
        // Nothing acts while the screen cannot be shown, but the keys the notice names end
        // the program, as a lost terminal does.
        if (e.what == evKeyDown && LeavesTooSmallScreen(e.key.code)) {
          closed_ = true;
          return false;
        }
        continue;
      }
      event = e;
      return true;
    }
    uint64_t now = NowMs();
    int timeout = wait_ms - static_cast<int>(now - start);
    if (timeout < 0) timeout = 0;
    if (decoder_.Waiting()) {
      // A lone Esc looks like the start of a key sequence, so poll must wake when the decoder's
      // delay ends.
      int left = static_cast<int>(InputDecoder::kEscapeDelayMs) - static_cast<int>(now - decoder_.WaitingSince());
      timeout = std::min(timeout, std::max(left, 0));
    }
    bool held = decoder_.ButtonsHeld() != 0;
    if (held) {
      int delay = repeating_ ? 80 : 300;
      int left = delay - static_cast<int>(now - last_mouse_ms_);
      timeout = std::min(timeout, std::max(left, 0));
    }
    struct pollfd p{in_fd_, POLLIN, 0};
    int r = poll(&p, 1, timeout);
    now = NowMs();
    if (r < 0) {
      // Goes back to the top, where the flag set by the signal is looked at.
      if (errno == EINTR) continue;
      closed_ = true;
      return false;
    }
    if (r > 0) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        // After a hang-up, bytes may still be waiting; they are read before the end is declared.
        if (!(p.revents & POLLIN)) {
          closed_ = true;
          return false;
        }
      }
      char buf[512];
      ssize_t n = read(in_fd_, buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        closed_ = true;
        return false;
      }
      if (n > 0) decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), now, queue_);
      continue;
    }
    if (decoder_.Waiting() && now - decoder_.WaitingSince() >= InputDecoder::kEscapeDelayMs)
      decoder_.Timeout(now, queue_);
    if (held && !too_small_ && now - last_mouse_ms_ >= static_cast<uint64_t>(repeating_ ? 80 : 300)) {
      last_mouse_ms_ = now;
      repeating_ = true;
      event = Event::Mouse(evMouseAuto, decoder_.MousePos(), decoder_.ButtonsHeld());
      return true;
    }
    // The decoder's timeout may just have queued a key, which goes out before the caller's wait is
    // judged.
    if (!queue_.empty()) continue;
    if (static_cast<int>(now - start) >= wait_ms) return false;
  }
}

void TerminalBackend::Suspend() {
  if (suspended_ || released_ || screen_ == nullptr) return;
  set_term(static_cast<SCREEN*>(screen_));
  HandOutputToCurses();
  ModesOff();
  endwin();
  suspended_ = true;
  // Set once the terminal is released; from here OnInterrupt ignores the SIGINT that the child's
  // Ctrl+C sends to the whole group.
  g_suspended = 1;
}

void TerminalBackend::Resume() {
  if (!suspended_) return;
  set_term(static_cast<SCREEN*>(screen_));
  suspended_ = false;
  g_suspended = 0;
  // The first refresh after endwin puts ncurses's terminal modes back. The size is read
  // afterwards, as the window may have changed during the child's run.
  CursesRefresh();
  ReadSize();
  clearok(curscr, TRUE);
  ModesOn();
  shown_valid_ = false;
  shown_cursor_shape_ = 0xFFFF;
}

bool TerminalBackend::WaitForKeySuspended() {
  struct termios modes;
  const bool have_modes = tcgetattr(in_fd_, &modes) == 0;
  if (have_modes) {
    struct termios raw = modes;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    // read blocks until at least one byte arrives, with no time limit.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_fd_, TCSANOW, &raw);
  }
  char c;
  ssize_t n;
  do {
    n = read(in_fd_, &c, 1);
  } while (n < 0 && errno == EINTR && !g_lost);
  const bool got = n == 1;
  // The rest of a key that sends several bytes (an escape sequence) follows at once.
  if (got) {
    char rest[64];
    struct pollfd p{in_fd_, POLLIN, 0};
    // Reads until 100 ms pass in silence. For an arrow key sending ESC [ A, the first read took
    // ESC and this takes the rest, which the next reader would otherwise see as typed text.
    while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN) && read(in_fd_, rest, sizeof rest) > 0) {
    }
  }
  if (have_modes) tcsetattr(in_fd_, TCSANOW, &modes);
  return got;
}

void TerminalBackend::RestoreModesKeepScreen() {
  if (released_ || screen_ == nullptr) return;
  set_term(static_cast<SCREEN*>(screen_));
  fflush(static_cast<FILE*>(out_file_));
  if (!suspended_) ModesOff();
  // The terminal's own strings for the normal keypad, a visible cursor and plain attributes.
  for (const char* cap : {"rmkx", "cnorm", "sgr0"}) {
    const char* seq = tigetstr(const_cast<char*>(cap));
    if (seq != nullptr && seq != reinterpret_cast<const char*>(-1)) WriteRaw(seq);
  }
  // TCSADRAIN lets the strings just written go out before the modes change.
  if (caller_modes_ != nullptr) tcsetattr(in_fd_, TCSADRAIN, caller_modes_.get());
  // Keeps the destructor from calling endwin, which would leave the alternate screen; closed_
  // stops Present and PollEvent.
  released_ = true;
  closed_ = true;
  g_suspended = 0;
}

}  // namespace textui
