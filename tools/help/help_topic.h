// One help topic in memory: its paragraphs and cross references, wrapped on request into
// display lines at the current width.
//
// Lines are produced by re-wrapping; the topic remembers where the last returned line ended,
// so asking for lines 1, 2, 3, … at one width wraps each paragraph once. Asking for the same
// or an earlier line, or for any line after the width changed, starts again at the top.
// Cross references whose start lies outside the topic's text are dropped when the topic is
// built: they have no line to be shown on and can never be selected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kirva::help {

struct HelpParagraph {
  bool wrap = false;
  std::string text;  // code page 437; a carriage return ends a line
};

// A run of the topic's text that leads to another topic, as stored in the file.
struct HelpCrossRef {
  std::uint16_t topic = 0;
  std::int16_t offset = 0;  // 1-based position of the run in the concatenated paragraph text
  std::uint8_t length = 0;
};

// Where a cross reference shows at the current width.
struct CrossRefPlace {
  int column = 0;  // 0-based
  int line = 0;    // 1-based
  int length = 0;
  std::uint16_t topic = 0;
};

class HelpTopic {
 public:
  HelpTopic(std::vector<HelpParagraph> paragraphs, std::vector<HelpCrossRef> cross_refs);

  // The topic shown for a number without text: an empty line, then the message.
  static HelpTopic NoHelp();

  // Sets the wrap width in columns; widths below 1 count as 1.
  void SetWidth(int columns);
  int width() const { return width_; }

  int NumLines();
  // Line `line` (from 1) at the current width; empty beyond the last line.
  std::string GetLine(int line);

  int NumCrossRefs() const { return static_cast<int>(cross_refs_.size()); }
  // Place of cross reference `index` (from 1); all zero for an index out of range.
  CrossRefPlace GetCrossRef(int index);

  const std::vector<HelpParagraph>& paragraphs() const { return paragraphs_; }
  const std::vector<HelpCrossRef>& cross_refs() const { return cross_refs_; }

  // Count of lines produced by wrapping so far; lets checks see the cost of drawing.
  std::uint64_t wrapped_line_count() const { return wrapped_line_count_; }

 private:
  // Position in the topic just after the last line produced.
  struct Cursor {
    std::size_t paragraph = 0;
    int offset = 0;                 // within the paragraph
    std::int64_t text_position = 0;  // 0-based, in the concatenated text
    int line = 0;                   // number of the last line produced
  };
  // Produces the line at `cursor` and moves past it; false when no line is left.
  bool NextLine(Cursor& cursor, std::string* line, std::int64_t* start, int* length);
  void PlaceCrossRefs();

  std::vector<HelpParagraph> paragraphs_;
  std::vector<HelpCrossRef> cross_refs_;
  int width_ = 1;
  Cursor last_;
  int line_count_ = -1;  // at width_, -1 until counted
  std::vector<CrossRefPlace> places_;
  bool places_valid_ = false;
  std::uint64_t wrapped_line_count_ = 0;
};

}  // namespace kirva::help
