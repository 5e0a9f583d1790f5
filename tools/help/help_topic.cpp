/*
 * Wraps a topic's paragraphs into display lines on demand and locates its cross references in
 * them. NextLine is the one place that advances through the text; counting, reading and placing
 * each drive it with a cursor. Only GetLine's cursor outlives the call, while the line count and
 * the places are cached until SetWidth discards them.
 */
#include "tools/help/help_topic.h"

#include <algorithm>

#include "tools/help/help_format.h"
#include "tools/help/help_wrap.h"

namespace kirva::help {

HelpTopic::HelpTopic(std::vector<HelpParagraph> paragraphs, std::vector<HelpCrossRef> cross_refs)
    : paragraphs_(std::move(paragraphs)) {
  std::int64_t text_size = 0;
  for (const HelpParagraph& p : paragraphs_) text_size += static_cast<std::int64_t>(p.text.size());
  for (const HelpCrossRef& ref : cross_refs) {
    // Offsets are 1-based, so 0 is outside and text_size is the last byte.
    if (ref.offset >= 1 && ref.offset <= text_size) cross_refs_.push_back(ref);
  }
}

HelpTopic HelpTopic::NoHelp() {
  return HelpTopic({HelpParagraph{false, std::string(kNoHelpText)}}, {});
}

void HelpTopic::SetWidth(int columns) {
  const int width = std::max(columns, 1);
  // An unchanged width keeps the caches, so callers may set it before every use at no cost.
  if (width == width_) return;
  width_ = width;
  last_ = Cursor{};
  line_count_ = -1;
  places_valid_ = false;
}

bool HelpTopic::NextLine(Cursor& cursor, std::string* line, std::int64_t* start, int* length) {
  // Skips finished and empty paragraphs, which give no line of their own. text_position stays put
  // because it already counts the bytes consumed.
  while (cursor.paragraph < paragraphs_.size() &&
         cursor.offset >= static_cast<int>(paragraphs_[cursor.paragraph].text.size())) {
    ++cursor.paragraph;
    cursor.offset = 0;
  }
  if (cursor.paragraph >= paragraphs_.size()) return false;
  const HelpParagraph& p = paragraphs_[cursor.paragraph];
  const int n = NextLineLength(p.text, cursor.offset, p.wrap, width_);
  ++wrapped_line_count_;
  if (line != nullptr) *line = std::string(LineText(p.text, cursor.offset, n));
  if (start != nullptr) *start = cursor.text_position;
  if (length != nullptr) *length = n;
  // Both positions advance by the consumed length n, not by the size of the returned text, which
  // lacks the carriage return.
  cursor.offset += n;
  cursor.text_position += n;
  ++cursor.line;
  return true;
}

int HelpTopic::NumLines() {
  if (line_count_ < 0) {
    Cursor walk;
    while (NextLine(walk, nullptr, nullptr, nullptr)) {
    }
    line_count_ = walk.line;
  }
  return line_count_;
}

std::string HelpTopic::GetLine(int line) {
  if (line < 1) return {};
  // The cursor only moves forward, so the same or an earlier line needs a restart.
  if (line <= last_.line) last_ = Cursor{};
  std::string text;
  while (last_.line < line) {
    if (!NextLine(last_, &text, nullptr, nullptr)) return {};
  }
  return text;
}

void HelpTopic::PlaceCrossRefs() {
  places_.assign(cross_refs_.size(), CrossRefPlace{});
  // References are in text order, but placing each by itself keeps a file that breaks the
  // order from misplacing the rest.
  std::vector<std::size_t> order(cross_refs_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return cross_refs_[a].offset < cross_refs_[b].offset;
  });
  Cursor walk;
  std::int64_t start = 0;
  int length = 0;
  bool have_line = NextLine(walk, nullptr, &start, &length);
  for (std::size_t i : order) {
    const std::int64_t position = cross_refs_[i].offset - 1;
    // With lines starting at 0 and 16, both 16 long, position 20 skips the first and lands in
    // column 4 of the second. The walk never goes back, which is why the references are visited by
    // ascending offset.
    while (have_line && position >= start + length) {
      have_line = NextLine(walk, nullptr, &start, &length);
    }
    if (!have_line) break;  // cannot happen: every kept reference starts inside the text
    places_[i] = CrossRefPlace{static_cast<int>(position - start), walk.line, cross_refs_[i].length,
                               cross_refs_[i].topic};
  }
  places_valid_ = true;
}

CrossRefPlace HelpTopic::GetCrossRef(int index) {
  if (index < 1 || index > NumCrossRefs()) return {};
  if (!places_valid_) PlaceCrossRefs();
  return places_[index - 1];
}

}  // namespace kirva::help
