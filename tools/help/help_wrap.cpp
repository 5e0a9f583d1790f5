#include "tools/help/help_wrap.h"

#include "tools/help/help_format.h"

namespace kirva::help {
namespace {

// How far ahead a carriage return is looked for; a run without one gives a line this long.
constexpr int kLookAhead = 256;

// The end of the text counts as a blank, so a last run that exactly fills the width stays on
// one line instead of being broken before its last word.
bool IsBlankAt(std::string_view text, int position) {
  if (position >= static_cast<int>(text.size())) return true;
  const char c = text[position];
  return c == ' ' || c == '\r' || c == '\n';
}

}  // namespace

int NextLineLength(std::string_view text, int offset, bool wrap, int width) {
  const int size = static_cast<int>(text.size());
  int length = kLookAhead;
  for (int i = 0; i < kLookAhead && offset + i < size; ++i) {
    if (text[offset + i] == kLineEnd) {
      length = i + 1;
      break;
    }
  }
  if (offset + length > size) length = size - offset;

  if (length >= width && wrap) {
    int end = offset + width;
    if (end > size) {
      end = size;
    } else {
      while (end > offset && !IsBlankAt(text, end)) --end;
      end = (end == offset) ? offset + width : end + 1;
    }
    if (end == offset) end = offset + width;
    if (end > size) end = size;  // the blank behind the last byte is the end of the text
    length = end - offset;
  }

  // A run of 256 bytes without a line end would exceed the line limit: the rest of such a run
  // continues on the next line.
  if (length > kMaxLineLength) {
    const bool ends_with_line_end = text[offset + length - 1] == kLineEnd;
    if (!(ends_with_line_end && length == kMaxLineLength + 1)) length = kMaxLineLength;
  }
  return length;
}

std::string_view LineText(std::string_view text, int offset, int length) {
  std::string_view line = text.substr(offset, length);
  if (!line.empty() && line.back() == kLineEnd) line.remove_suffix(1);
  return line;
}

}  // namespace kirva::help
