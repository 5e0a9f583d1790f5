/*
 * Turns a step's mark in place by going back to one saved cursor position. BeginStepHere saves it
 * once the title is written; Tick and EndStep return to it, so each mark covers the last one and
 * the result covers the final mark. A step must be begun before it is ticked or ended.
 */
#include "convert/conversion/progress/progress_display.h"

namespace kirva::conversion {

namespace {
constexpr std::string_view kSuccessful = " SUCCESSFUL!";
}  // namespace

char ProgressMark(std::int32_t counter) {
  static constexpr char kMarks[4] = {static_cast<char>(196), '\\', static_cast<char>(179), '/'};
  // The unsigned cast keeps the index in 0..3 for a negative counter too: -1 becomes 4294967295,
  // which gives 3.
  return kMarks[static_cast<std::uint32_t>(counter) % 4];
}

ProgressDisplay::ProgressDisplay(screen::Screen& screen) : screen_(screen) {}

void ProgressDisplay::ClearScreen() { screen_.Clear(); }

void ProgressDisplay::Line(std::string_view text) { screen_.WriteLine(text); }

void ProgressDisplay::Text(std::string_view text) { screen_.Write(text); }

void ProgressDisplay::BeginTitledStep(std::string_view title) {
  screen_.WriteLine(title);
  BeginStepHere();
}

void ProgressDisplay::BeginInlineStep(std::string_view title) {
  screen_.Write(title);
  BeginStepHere();
}

void ProgressDisplay::BeginStepHere() {
  counter_ = 0;
  record_serial_ = 0;
  saved_column_ = screen_.Column();
  saved_row_ = screen_.Row();
  screen_.Flush();
}

void ProgressDisplay::Tick() {
  ++counter_;
  record_serial_ = ++ticks_;
  // Both counts have risen by now, so they stay right on a screen without marks.
  if (!screen_.ShowsProgressMarks()) return;
  screen_.MoveTo(saved_column_, saved_row_);
  char mark = ProgressMark(counter_);
  screen_.Write(std::string_view(&mark, 1));
  screen_.Flush();
}

void ProgressDisplay::EndStep(std::string_view result) {
  record_serial_ = 0;
  screen_.MoveTo(saved_column_, saved_row_);
  screen_.WriteLine(result);
}

void ProgressDisplay::EndStepSuccessful() { EndStep(kSuccessful); }

}  // namespace kirva::conversion
