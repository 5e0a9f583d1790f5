// The terminal backend on ncurses (wide-character build). Output: code page 437 cells shown as
// their Unicode glyphs on a UTF-8 terminal (ASCII stand-ins otherwise), 16 foreground and 16
// background colours where the terminal has them (bright backgrounds only with 16 colours),
// reverse and bold without colour (black-and-white palette); only changed cells are written,
// with the terminal's pen (colours and attributes) and cursor position carried over from one
// paint to the next, so that a typed character costs only its own cells and a cursor move.
// Every cell is written as its character in its colours (runs repeated where the terminal can),
// never erased, so that blanks keep their foreground too.
// Input: raw bytes decoded by InputDecoder, with xterm's mouse reports and modifyOtherKeys
// switched on for the run. A resize comes as cmScreenResized; below 80 x 25 a notice replaces
// the screen and input is ignored until it grows, but for Esc, Alt+Q and Ctrl+C, which close the
// backend as a lost terminal does (the program ends). A lost terminal (end of input, hang-up,
// or a termination or interrupt signal from outside) closes the backend; the terminal modes are restored when it is
// destroyed, and Suspend/Resume hand the terminal to a child program and back (an interrupt
// typed while the child has the terminal is the child's). WaitForKeySuspended takes one key in
// the child's world; RestoreModesKeepScreen is for an immediate end of the process.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/textui/backend.h"
#include "platform/textui/input_decoder.h"

struct termios;

namespace textui {

class TerminalBackend : public Backend {
 public:
  // Opens the terminal on the descriptors; null, with a one-line reason in `error`, when they
  // are not a terminal or ncurses cannot drive it.
  static std::unique_ptr<TerminalBackend> Open(int in_fd, int out_fd, std::string* error);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  Point ScreenSize() const override;
  PaletteMode Mode() const override { return mode_; }
  bool PollEvent(Event& event, int wait_ms) override;
  void Present(const ScreenBuffer& screen) override;
  uint64_t NowMs() const override;
  void Sleep(int ms) override;
  bool Closed() const override { return closed_; }
  void Suspend() override;
  void Resume() override;
  uint8_t ShiftState() const override { return decoder_.ShiftState(); }
  void Beep(int frequency_hz, int duration_ms) override;

  // Waits for one key press while the terminal is handed to a child (between Suspend and
  // Resume): no echo, no line editing, Ctrl+C a key like any other; every byte the key sends is
  // taken. False when the input is gone.
  bool WaitForKeySuspended();
  // For an immediate end of the process: the terminal's modes go back to what they were before
  // the backend opened (line editing, echo, no mouse reports, no extended keys, the normal
  // keypad, a visible cursor, plain character attributes), but the screen stays as it is drawn
  // (the alternate screen is not left). The backend draws and reads nothing afterwards.
  void RestoreModesKeepScreen();

  bool Utf8() const { return utf8_; }
  bool TooSmall() const { return too_small_; }
  // How many colours the terminal offers (0 without colour).
  int Colors() const { return colors_; }

 private:
  TerminalBackend(int in_fd, int out_fd);
  bool Start(std::string* error);
  void ModesOn();
  void ModesOff();
  void WriteRaw(const char* s);
  void WriteRaw(const char* s, size_t n);
  // One cell's look on this terminal: colour numbers (-1 without colour) and attributes.
  struct Pen {
    int fg = -1, bg = -1;
    uint8_t attrs = 0;  // kPenBold | kPenReverse | kPenUnderline
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  Pen PenFor(uint8_t attr) const;
  void AppendPen(const Pen& pen);
  void AppendMove(int y, int x);
  void AppendCell(const Cell& cell);
  // A run of `count` equal cells from the cursor, repeated by the terminal; false when it cannot.
  bool AppendRepeat(const Cell& cell, int count);
  // An ncurses refresh, which leaves the cursor where HandOutputToCurses expects it.
  void CursesRefresh();
  // Before ncurses writes (the notice, leaving): plain white on black, and ncurses's own idea
  // of the cursor made true.
  void HandOutputToCurses();
  void ReadSize();
  void ShowNotice();
  bool CheckSignals(Event& event);

  int in_fd_;
  int out_fd_;
  std::unique_ptr<struct termios> caller_modes_;  // null when they could not be read
  bool released_ = false;                         // RestoreModesKeepScreen was called
  void* screen_ = nullptr;   // ncurses SCREEN
  void* in_file_ = nullptr;  // FILE* given to ncurses
  void* out_file_ = nullptr;
  bool utf8_ = false;
  bool closed_ = false;
  bool suspended_ = false;
  bool too_small_ = false;
  int colors_ = 0;
  int rows_ = 25;
  int cols_ = 80;
  PaletteMode mode_ = PaletteMode::kColor;
  InputDecoder decoder_;
  std::vector<Event> queue_;
  size_t queue_pos_ = 0;
  ScreenBuffer shown_{0, 0};
  bool shown_valid_ = false;
  uint16_t shown_cursor_shape_ = 0xFFFF;
  // What the terminal holds between paints: its pen (when known) and its cursor (-1: unknown).
  Pen pen_;
  bool pen_known_ = false;
  int at_y_ = -1, at_x_ = -1;
  std::string out_;      // one paint's output, written at once
  bool painted_ = false;  // cells were written since ncurses last drew
  // The terminal's strings (null when it lacks them).
  const char* cup_ = nullptr;
  const char* hpa_ = nullptr;
  const char* sgr0_ = nullptr;
  const char* setaf_ = nullptr;  // or setf, with the CGA colour order
  const char* setab_ = nullptr;
  bool ansi_colors_ = true;
  const char* bold_ = nullptr;
  const char* rev_ = nullptr;
  const char* smul_ = nullptr;
  const char* rep_ = nullptr;  // repeats a character
  bool last_cell_scrolls_ = false;  // automatic margins without the delayed wrap
  uint64_t last_mouse_ms_ = 0;
  bool repeating_ = false;
};

}  // namespace textui
