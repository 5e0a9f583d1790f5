// The screen when standard output is not a terminal (a pipe, a file, the log of a scheduled
// job): the same lines as plain UTF-8 text with no cursor movement and no progress marks, so a
// captured run reads as the screen did at its end. The current row is kept until its line end
// (or a flush), so text put back over it at an earlier column replaces what stood there; a move
// to a later row ends rows with line ends, a move to an earlier row stays on the current one.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen/screen.h"
#include "platform/screen/screen_output.h"

namespace kirva::screen {

class PlainTextScreen : public Screen {
 public:
  explicit PlainTextScreen(int fd, WriteFailureHandler on_failure = {});
  ~PlainTextScreen() override;  // writes what the current row holds

  void Clear() override;
  int Column() const override { return column_; }
  int Row() const override { return row_; }
  void MoveTo(int column, int row) override;
  void Write(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  // Writes the current row as far as it goes (later changes to that part cannot show).
  void Flush() override;
  bool ShowsProgressMarks() const override { return false; }
  bool failed() const override { return output_.failed(); }

 private:
  void EndRow();

  ScreenOutput output_;
  std::string row_text_;      // code page 437, column 1 first
  std::size_t written_ = 0;   // characters of row_text_ already written out
  int column_ = 1;
  int row_ = 1;
};

}  // namespace kirva::screen
