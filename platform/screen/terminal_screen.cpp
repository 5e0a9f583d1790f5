/*
 * Collects UTF-8 text and escape sequences in pending_ and sends them at a line end, on Flush or
 * at destruction. cursor_ moves along with each piece, so Column and Row need no answer from the
 * terminal. A change that adds output without moving cursor_ would make the two disagree.
 */
#include "platform/screen/terminal_screen.h"

#include <sys/ioctl.h>

#include <string>

#include "common/cp437.h"

namespace kirva::screen {

namespace {

constexpr int kDefaultRows = 25;

ScreenCursor CursorFor(int fd, int columns, int rows) {
  winsize size{};
  if ((columns <= 0 || rows <= 0) && ioctl(fd, TIOCGWINSZ, &size) == 0) {
    if (columns <= 0) columns = size.ws_col;
    if (rows <= 0) rows = size.ws_row;
  }
  // Each dimension falls back by itself, so a terminal that reports 0 rows keeps its columns.
  return ScreenCursor(columns > 0 ? columns : kScreenColumns, rows > 0 ? rows : kDefaultRows,
                      /*late_wrap=*/true);
}

}  // namespace

TerminalScreen::TerminalScreen(int fd, WriteFailureHandler on_failure, int columns, int rows)
    : output_(fd, std::move(on_failure)), cursor_(CursorFor(fd, columns, rows)) {}

void TerminalScreen::Clear() {
  pending_ += "\x1b[2J\x1b[H";
  cursor_.Home();
}

void TerminalScreen::MoveTo(int column, int row) {
  cursor_.MoveTo(column, row);
  // Uses the position after clamping, row first: MoveTo(5, 2) sends 2;5.
  pending_ += "\x1b[" + std::to_string(cursor_.row()) + ";" + std::to_string(cursor_.column()) + "H";
}

void TerminalScreen::Write(std::string_view text) {
  for (char c : text) {
    pending_ += Cp437ToUtf8(std::string_view(&c, 1));
    cursor_.Advance();
  }
}

void TerminalScreen::WriteLine(std::string_view text) {
  Write(text);
  pending_ += "\r\n";
  cursor_.LineEnd();
  Flush();
}

void TerminalScreen::Flush() {
  if (pending_.empty()) return;
  std::string bytes;
  bytes.swap(pending_);
  output_.Write(bytes);
}

}  // namespace kirva::screen
