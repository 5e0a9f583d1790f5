/*
 * Holds what a help window shows of one topic: the selected cross reference, the scroll position
 * and the history for going back. Following a reference records the new topic before loading it,
 * while going back loads what the history returns without recording it; both end in ShowTopic,
 * which resets selection and scrolling. Drawing and mouse presses add the same scroll offsets, so
 * a press hits the reference drawn under it.
 */
#include "tools/help/help_viewer_state.h"

#include <algorithm>

namespace kirva::help {

HelpViewerState::HelpViewerState(HelpFile& file, std::uint16_t topic, int width, int height)
    : file_(file), topic_(HelpTopic::NoHelp()), width_(std::max(width, 1)), height_(std::max(height, 1)) {
  history_.Reset(topic);
  ShowTopic(topic);
}

void HelpViewerState::SwitchToTopic(std::uint16_t topic) {
  history_.Push(topic);
  ShowTopic(topic);
}

void HelpViewerState::ShowTopic(std::uint16_t topic) {
  topic_ = file_.GetTopic(topic);
  topic_.SetWidth(width_);
  scroll_column_ = 0;
  scroll_line_ = 0;
  // Set to 1 even for a topic without references, so users of the selection must allow for a count
  // of 0, as Enter does.
  selected_ = 1;
}

int HelpViewerState::line_count() {
  topic_.SetWidth(width_);
  return topic_.NumLines();
}

void HelpViewerState::PreviousTopic() { ShowTopic(history_.Pop()); }

HelpKeyResult HelpViewerState::HandleKey(std::uint16_t key) {
  const int count = topic_.NumCrossRefs();
  switch (key) {
    case kKeyTab:
      if (count > 0) {
        // Wraps around: with three references, Tab goes from 3 to 1 and Shift+Tab from 1 to 3.
        selected_ = selected_ >= count ? 1 : selected_ + 1;
        MakeSelectedVisible();
      }
      return HelpKeyResult::kHandled;
    case kKeyShiftTab:
      if (count > 0) {
        selected_ = selected_ <= 1 ? count : selected_ - 1;
        MakeSelectedVisible();
      }
      return HelpKeyResult::kHandled;
    case kKeyEnter:
      if (selected_ <= count) SwitchToTopic(topic_.GetCrossRef(selected_).topic);
      return HelpKeyResult::kHandled;
    case kKeyAltF1:
      PreviousTopic();
      return HelpKeyResult::kHandled;
    case kKeyEsc:
      return HelpKeyResult::kClose;
    default:
      return HelpKeyResult::kIgnored;
  }
}

void HelpViewerState::HandlePress(int column, int row, bool double_click) {
  topic_.SetWidth(width_);
  const int line = scroll_line_ + row + 1;
  const int at = scroll_column_ + column;
  for (int i = 1; i <= topic_.NumCrossRefs(); ++i) {
    const CrossRefPlace place = topic_.GetCrossRef(i);
    if (place.line == line && at >= place.column && at < place.column + place.length) {
      selected_ = i;
      if (double_click) SwitchToTopic(place.topic);
      // Leaving at once matters after a switch, since topic_ is then a different topic and the
      // loop would go on over its references.
      return;
    }
  }
}

void HelpViewerState::SetSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  topic_.SetWidth(width_);
  // A larger view or fewer wrapped lines shrink the scroll range, so the old position is clamped
  // again.
  ScrollTo(scroll_column_, scroll_line_);
}

void HelpViewerState::ScrollTo(int column, int line) {
  topic_.SetWidth(width_);
  // The inner max keeps the upper bound from dropping below 0, which std::clamp requires. Columns
  // are limited by the fixed viewer width, lines by the wrapped text.
  scroll_column_ = std::clamp(column, 0, std::max(0, kViewerColumns - width_));
  scroll_line_ = std::clamp(line, 0, std::max(0, topic_.NumLines() - height_));
}

// The reference's first character is brought into the view. (Its column is 0-based, so a
// reference starting at the first column right of the view needs the view moved by one more
// than the difference of column and width.)
void HelpViewerState::MakeSelectedVisible() {
  topic_.SetWidth(width_);
  const CrossRefPlace place = topic_.GetCrossRef(selected_);
  int column = scroll_column_;
  int line = scroll_line_;
  if (place.column < column) column = place.column;
  if (place.column >= column + width_) column = place.column - width_ + 1;
  if (place.line - 1 < line) line = place.line - 1;
  if (place.line > line + height_) line = place.line - height_;
  if (column != scroll_column_ || line != scroll_line_) ScrollTo(column, line);
}

HelpRow HelpViewerState::DrawRow(int row) {
  topic_.SetWidth(width_);
  const int line = scroll_line_ + row + 1;
  const std::string text = topic_.GetLine(line);
  HelpRow out;
  // substr throws when its start lies past the end, as it would for a line shorter than the
  // horizontal scroll.
  out.text = scroll_column_ < static_cast<int>(text.size()) ? text.substr(scroll_column_, width_) : std::string();
  out.text.resize(width_, ' ');
  out.colours.assign(width_, HelpColour::kNormal);
  for (int i = 1; i <= topic_.NumCrossRefs(); ++i) {
    const CrossRefPlace place = topic_.GetCrossRef(i);
    if (place.line != line) continue;
    // Clips the reference to the view: column 5, length 10 at scroll 8 colours cells 0 to 6. One
    // wholly outside gives start >= end and colours nothing.
    const int start = std::max(place.column - scroll_column_, 0);
    const int end = std::min(place.column - scroll_column_ + place.length, width_);
    const HelpColour colour = i == selected_ ? HelpColour::kSelectedCrossRef : HelpColour::kCrossRef;
    for (int c = start; c < end; ++c) out.colours[c] = colour;
  }
  return out;
}

}  // namespace kirva::help
