// A screen for tests: it keeps the rows of text as they would stand on an 80-column screen
// (text written over earlier text replaces it, long text wraps, no bottom), the cursor, and
// every write with the place it went to, so a test can assert the final screen and the marks
// drawn on the way. It can act as a terminal (marks shown, the default) or as plain output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/screen/screen_cursor.h"

namespace kirva::screen {

class RecordingScreen : public Screen {
 public:
  struct WriteEvent {
    int column;
    int row;
    std::string text;  // code page 437
  };

  explicit RecordingScreen(bool shows_progress_marks = true)
      : shows_marks_(shows_progress_marks) {}

  void Clear() override;
  int Column() const override { return cursor_.column(); }
  int Row() const override { return cursor_.row(); }
  void MoveTo(int column, int row) override { cursor_.MoveTo(column, row); }
  void Write(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  void Flush() override { ++flushes_; }
  bool ShowsProgressMarks() const override { return shows_marks_; }
  bool failed() const override { return failed_; }

  // The rows from the top, blanks at their ends cut, empty rows at the bottom dropped.
  std::vector<std::string> rows() const;
  // The rows joined with '\n'.
  std::string text() const;
  const std::vector<WriteEvent>& writes() const { return writes_; }
  int flushes() const { return flushes_; }
  int clears() const { return clears_; }
  // From now on every write fails (and is not shown), as a closed output would.
  void FailWrites() { failed_ = true; }

 private:
  std::vector<std::string> grid_;
  ScreenCursor cursor_;
  std::vector<WriteEvent> writes_;
  bool shows_marks_;
  bool failed_ = false;
  int flushes_ = 0;
  int clears_ = 0;
};

}  // namespace kirva::screen
