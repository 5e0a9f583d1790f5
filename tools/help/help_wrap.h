// Breaking one paragraph of help text into display lines for a given width.
// A carriage return ends a line; wrapped paragraphs are also broken after a blank so that a
// line fits the width (a blank at the break stays at the end of the line); a word longer than
// the width is cut at exactly the width. No line is longer than kMaxLineLength characters.
#pragma once

#include <string_view>

namespace kirva::help {

inline constexpr int kMaxLineLength = 255;

// Number of bytes of `text` from `offset` on (offset < text.size()) that make the next line,
// its carriage return included. Always at least 1. `width` must be at least 1.
int NextLineLength(std::string_view text, int offset, bool wrap, int width);

// The visible text of a line of `length` bytes at `offset`: without its carriage return.
std::string_view LineText(std::string_view text, int offset, int length);

}  // namespace kirva::help
