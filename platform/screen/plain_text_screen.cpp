/*
 * Builds each row in row_text_ as code page 437 and turns it into UTF-8 only when Flush sends it.
 * Write edits the held row in place. EndRow sends what is left plus a line end, and Clear and
 * MoveTo reach later rows through it.
 */
#include "platform/screen/plain_text_screen.h"

#include <algorithm>

#include "common/cp437.h"

namespace kirva::screen {

PlainTextScreen::PlainTextScreen(int fd, WriteFailureHandler on_failure)
    : output_(fd, std::move(on_failure)) {}

PlainTextScreen::~PlainTextScreen() { Flush(); }

void PlainTextScreen::Clear() {
  if (!row_text_.empty()) EndRow();
  row_ = 1;
  column_ = 1;
}

void PlainTextScreen::MoveTo(int column, int row) {
  row = std::max(row, 1);
  while (row_ < row) EndRow();
  column_ = std::max(column, 1);
}

void PlainTextScreen::Write(std::string_view text) {
  auto at = static_cast<std::size_t>(column_ - 1);
  // On an empty row, column 5 gives at = 4, so four blanks come before the text.
  if (row_text_.size() < at + text.size()) row_text_.resize(at + text.size(), ' ');
  row_text_.replace(at, text.size(), text);
  column_ += static_cast<int>(text.size());
}

void PlainTextScreen::WriteLine(std::string_view text) {
  Write(text);
  EndRow();
}

void PlainTextScreen::Flush() {
  if (written_ >= row_text_.size()) return;
  output_.Write(Cp437ToUtf8(std::string_view(row_text_).substr(written_)));
  written_ = row_text_.size();
}

void PlainTextScreen::EndRow() {
  Flush();
  output_.Write("\n");
  row_text_.clear();
  written_ = 0;
  column_ = 1;
  ++row_;
}

}  // namespace kirva::screen
