// What the help viewer shows and how it reacts, apart from the screen: the current topic, the
// selected cross reference, the history, the scroll position and the keys and mouse presses of
// the viewer. The help window's view draws from it and passes its events on to it.
//
// The viewer scrolls over 78 columns and the topic's lines; the scroll position always stays
// inside those limits. The help file must outlive the state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/help/help_file.h"
#include "tools/help/help_history.h"
#include "tools/help/help_topic.h"

namespace kirva::help {

// Keys of the viewer, as the keyboard gives them (scan code high, character low).
inline constexpr std::uint16_t kKeyTab = 0x0F09;
inline constexpr std::uint16_t kKeyShiftTab = 0x0F00;
inline constexpr std::uint16_t kKeyEnter = 0x1C0D;
inline constexpr std::uint16_t kKeyAltF1 = 0x6800;
inline constexpr std::uint16_t kKeyEsc = 0x011B;

inline constexpr int kViewerColumns = 78;  // the horizontal scroll limit

// Colour of a drawn cell, as the viewer's palette numbers them.
enum class HelpColour : std::uint8_t { kNormal = 1, kCrossRef = 2, kSelectedCrossRef = 3 };

struct HelpRow {
  std::string text;                  // exactly the viewer's width, padded with blanks
  std::vector<HelpColour> colours;   // one per column
};

enum class HelpKeyResult { kIgnored, kHandled, kClose };

class HelpViewerState {
 public:
  HelpViewerState(HelpFile& file, std::uint16_t topic, int width, int height);

  // Pushes `topic` onto the history and shows it.
  void SwitchToTopic(std::uint16_t topic);
  // Shows `topic` from its top left with cross reference 1 selected; the history stays.
  void ShowTopic(std::uint16_t topic);
  // Goes back one topic in the history; topic 0 when none is left.
  void PreviousTopic();

  // A key reaching the viewer after its scroll bars; kClose asks for the window to close.
  HelpKeyResult HandleKey(std::uint16_t key);
  // A mouse press at (column, row) of the view; a double click also follows the reference.
  void HandlePress(int column, int row, bool double_click);

  // New view size: the topic is re-wrapped and the scroll position kept inside the limits.
  void SetSize(int width, int height);
  void ScrollTo(int column, int line);
  // Row `row` (from 0) of the view as it is drawn.
  HelpRow DrawRow(int row);

  HelpTopic& topic() { return topic_; }
  std::uint16_t topic_number() const { return history_.current(); }
  const HelpHistory& history() const { return history_; }
  int selected() const { return selected_; }
  int scroll_column() const { return scroll_column_; }
  int scroll_line() const { return scroll_line_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Lines of the topic at the viewer's width (output may have wrapped it at another).
  int line_count();

 private:
  void MakeSelectedVisible();
  void Load(std::uint16_t topic);

  HelpFile& file_;
  HelpTopic topic_;
  HelpHistory history_;
  int selected_ = 1;
  int width_;
  int height_;
  int scroll_column_ = 0;
  int scroll_line_ = 0;
};

}  // namespace kirva::help
