// The screen on a terminal: the cursor really moves (ANSI escape sequences), so text written
// over earlier text replaces it where it stands and a progress mark turns in place. Code page
// 437 text is shown as UTF-8. The kit keeps the cursor position itself, from the terminal's size
// (80 x 25 when it cannot be asked); the screen starts with the cursor at the top left.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen/screen.h"
#include "platform/screen/screen_cursor.h"
#include "platform/screen/screen_output.h"

namespace kirva::screen {

class TerminalScreen : public Screen {
 public:
  // `fd` the terminal's descriptor; `columns`/`rows` 0: asked from the terminal.
  explicit TerminalScreen(int fd, WriteFailureHandler on_failure = {}, int columns = 0,
                          int rows = 0);
  ~TerminalScreen() override { Flush(); }

  void Clear() override;
  int Column() const override { return cursor_.column(); }
  int Row() const override { return cursor_.row(); }
  void MoveTo(int column, int row) override;
  void Write(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  void Flush() override;
  bool failed() const override { return output_.failed(); }

 private:
  ScreenOutput output_;
  ScreenCursor cursor_;
  std::string pending_;  // UTF-8 bytes not yet written
};

}  // namespace kirva::screen
