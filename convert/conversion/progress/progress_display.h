// The screen of a conversion run: lines and texts written through the screen kit, and the
// turning progress mark of a step. A step shows itself in one of two patterns: the title on its
// own line with the mark and then the result on the line below (BeginTitledStep), or the title
// with the mark and then the result right behind it (BeginInlineStep). Each Tick raises the
// step's counter by 1 and draws the mark for it (counter mod 4: 196, '\', 179, '/') at the
// position saved when the step began.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen/screen.h"

namespace kirva::conversion {

// The mark for a counter (code page 437): 196 horizontal line, 92 backslash, 179 vertical line,
// 47 slash for counter mod 4 = 0, 1, 2, 3.
char ProgressMark(std::int32_t counter);

class ProgressDisplay {
 public:
  explicit ProgressDisplay(screen::Screen& screen);

  void ClearScreen();
  // The text and a line end.
  void Line(std::string_view text);
  // The text without a line end.
  void Text(std::string_view text);

  // Writes the title and a line end, resets the counter, saves the cursor (start of next line).
  void BeginTitledStep(std::string_view title);
  // Writes the title without a line end, resets the counter, saves the cursor behind it.
  void BeginInlineStep(std::string_view title);
  // Resets the counter and saves the cursor where it stands (a step that writes its own title).
  void BeginStepHere();
  // One more record handled: the counter rises by 1 and its mark is drawn at the saved place.
  void Tick();
  // Puts the cursor back at the saved place and writes the text and a line end.
  void EndStep(std::string_view result);
  // EndStep(" SUCCESSFUL!").
  void EndStepSuccessful();

  std::int32_t counter() const { return counter_; }
  // Which record the run is handling: a number of its own for each Tick of the run, 0 between
  // steps and before a step's first record (what is written then is about no record).
  std::int64_t record_serial() const { return record_serial_; }
  // Whether a write to the screen has failed (the program is to stop with an I/O error).
  bool failed() const { return screen_.failed(); }
  screen::Screen& screen() { return screen_; }
  // For steps whose counter is kept elsewhere (the renumbering's corrected counts).
  void set_counter(std::int32_t counter) { counter_ = counter; }

 private:
  screen::Screen& screen_;
  std::int32_t counter_ = 0;
  std::int64_t ticks_ = 0;  // every Tick of the run
  std::int64_t record_serial_ = 0;
  int saved_column_ = 1;
  int saved_row_ = 1;
};

}  // namespace kirva::conversion
