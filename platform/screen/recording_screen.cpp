/*
 * Plays each write into a grid of rows, one character at a time, with ScreenCursor deciding where
 * it lands and when it wraps. The grid grows as rows are reached, and rows() and text() trim it
 * for comparison. Once writes fail, they leave the grid, the log and the cursor as they were.
 */
#include "platform/screen/recording_screen.h"

namespace kirva::screen {

void RecordingScreen::Clear() {
  grid_.clear();
  cursor_.Home();
  ++clears_;
}

void RecordingScreen::Write(std::string_view text) {
  if (failed_) return;
  writes_.push_back({cursor_.column(), cursor_.row(), std::string(text)});
  for (char c : text) {
    // Read anew for each character, since Advance may have wrapped to the next row.
    auto row = static_cast<std::size_t>(cursor_.row() - 1);
    auto column = static_cast<std::size_t>(cursor_.column() - 1);
    if (grid_.size() <= row) grid_.resize(row + 1);
    std::string& line = grid_[row];
    if (line.size() <= column) line.resize(column + 1, ' ');
    line[column] = c;
    cursor_.Advance();
  }
}

void RecordingScreen::WriteLine(std::string_view text) {
  Write(text);
  if (failed_) return;
  cursor_.LineEnd();
}

std::vector<std::string> RecordingScreen::rows() const {
  std::vector<std::string> rows;
  for (const std::string& line : grid_) {
    std::size_t end = line.find_last_not_of(' ');
    rows.push_back(end == std::string::npos ? std::string() : line.substr(0, end + 1));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::string RecordingScreen::text() const {
  std::string joined;
  bool first = true;
  for (const std::string& row : rows()) {
    if (!first) joined += '\n';
    joined += row;
    first = false;
  }
  return joined;
}

}  // namespace kirva::screen
