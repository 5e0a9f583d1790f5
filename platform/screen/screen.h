// kirvacnv's small screen kit: clear the screen, read and set the cursor (columns and rows
// counted from 1 at the top left), and write code page 437 text to standard output. On a
// terminal the cursor really moves, so a progress mark turns in place; when standard output is
// not a terminal the same lines come out as plain text, with no cursor movement and no marks.
#pragma once

#include <string_view>

namespace kirva::screen {

class Screen {
 public:
  virtual ~Screen() = default;

  virtual void Clear() = 0;
  virtual int Column() const = 0;
  virtual int Row() const = 0;
  virtual void MoveTo(int column, int row) = 0;
  // Writes the text at the cursor, which moves behind it.
  virtual void Write(std::string_view text) = 0;
  // Writes the text and a line end; the cursor goes to the first column of the next row.
  virtual void WriteLine(std::string_view text) = 0;
  virtual void Flush() = 0;

  // Whether text written over earlier text shows as it is drawn (a terminal): a turning progress
  // mark is only drawn where it does. Plain text output shows only what a row holds at the end.
  virtual bool ShowsProgressMarks() const { return true; }
  // Whether a write to the output has failed (the program then stops, see screen_factory.h).
  virtual bool failed() const { return false; }
};

}  // namespace kirva::screen
