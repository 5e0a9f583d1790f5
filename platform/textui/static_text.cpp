/*
 * Breaks text into rows for a width and expands a printf-style format from typed values. Draw asks
 * GetText for the string, lays it out with LayoutText and writes one row per line of the view;
 * ParamText changes only where the string comes from, by way of FormatParams. Both helpers keep no
 * state, so text can be measured or formatted without a view.
 */
#include "platform/textui/static_text.h"

#include <cstdio>

namespace textui {

StaticText::StaticText(const Rect& bounds, std::string text) : View(bounds), text_(std::move(text)) {
  grow_mode_ = gfGrowHiX;
}

std::vector<TextRow> LayoutText(const std::string& s, int width) {
  std::vector<TextRow> rows;
  // At width 0 the loop below would take no characters and never advance.
  if (width <= 0) return rows;
  size_t start = 0;
  for (;;) {
    size_t end = s.find('\r', start);
    std::string line = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    bool center = !line.empty() && line[0] == 3;
    if (center) line.erase(0, 1);
    // An empty line still takes up a row, so two line breaks in a row leave a gap.
    if (line.empty()) rows.push_back({0, {}});
    size_t i = 0;
    while (i < line.size()) {
      size_t take = line.size() - i;
      if (take > static_cast<size_t>(width)) {
        // Break at the last blank that still fits; a word longer than the width is cut.
        size_t blank = line.rfind(' ', i + static_cast<size_t>(width));
        // The search starts one cell past the row, so a word may fill it exactly: "hello world" at
        // width 5 gives "hello" and "world". Requiring blank > i keeps take above zero and ignores
        // blanks of earlier rows.
        take = (blank != std::string::npos && blank > i) ? blank - i : static_cast<size_t>(width);
      }
      std::string piece = line.substr(i, take);
      i += take;
      while (i < line.size() && line[i] == ' ') ++i;
      int x = center ? (width - static_cast<int>(piece.size())) / 2 : 0;
      rows.push_back({x < 0 ? 0 : x, piece});
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return rows;
}

void StaticText::Draw() {
  uint8_t color = GetColor(1);
  std::vector<TextRow> rows = LayoutText(GetText(), size_.x);
  for (int y = 0; y < size_.y; ++y) {
    DrawBuffer b(size_.x);
    b.MoveChar(0, ' ', color, size_.x);
    if (y < static_cast<int>(rows.size())) b.MoveStr(rows[y].x, rows[y].text, color);
    WriteLine(0, y, size_.x, 1, b);
  }
}

ParamText::ParamText(const Rect& bounds, std::string format) : StaticText(bounds, std::move(format)) {}

std::string FormatParams(const std::string& f, const std::vector<FormatParam>& params) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      out.push_back(f[i]);
      continue;
    }
    size_t j = i + 1;
    if (j < f.size() && f[j] == '%') {
      out.push_back('%');
      i = j;
      continue;
    }
    std::string directive = "%";
    while (j < f.size() && (f[j] == '-' || f[j] == '0' || f[j] == '+' || f[j] == ' ')) directive.push_back(f[j++]);
    int width = 0;
    while (j < f.size() && f[j] >= '0' && f[j] <= '9' && width < 1000) width = width * 10 + (f[j++] - '0');
    int prec = -1;
    if (j < f.size() && f[j] == '.') {
      prec = 0;
      ++j;
      while (j < f.size() && f[j] >= '0' && f[j] <= '9' && prec < 1000) prec = prec * 10 + (f[j++] - '0');
    }
    while (j < f.size() && (f[j] == 'l' || f[j] == 'h')) ++j;
    // A format that ends inside a directive drops that directive.
    if (j >= f.size()) break;
    char conv = f[j];
    i = j;
    if (width > 0) directive += std::to_string(width);
    if (prec >= 0) directive += "." + std::to_string(prec);
    const FormatParam* p = next < params.size() ? &params[next] : nullptr;
    // The parameter is used up even when it is missing, mistyped or its conversion is unknown, so
    // later directives keep their own parameters.
    ++next;
    // The digit loops test the limit before adding a digit, so a width can reach 9999; snprintf
    // cuts the result to 1099 characters and the terminator.
    char buf[1100];
    switch (conv) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'c': {
        const long* v = p != nullptr ? std::get_if<long>(p) : nullptr;
        if (v == nullptr) break;
        // The directive is rebuilt to match the argument really passed: "%hd" and "%d" both become
        // "%ld" for a long, while %c takes an int.
        std::string fmt = directive + (conv == 'c' ? "c" : std::string("l") + (conv == 'i' ? 'd' : conv));
        if (conv == 'c') std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<int>(*v & 0xFF));
        else if (conv == 'u' || conv == 'x' || conv == 'X')
          std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<unsigned long>(*v));
        else std::snprintf(buf, sizeof buf, fmt.c_str(), *v);
        out += buf;
        break;
      }
      case 's': {
        const std::string* v = p != nullptr ? std::get_if<std::string>(p) : nullptr;
        if (v == nullptr) break;
        std::string fmt = directive + "s";
        std::snprintf(buf, sizeof buf, fmt.c_str(), v->c_str());
        out += buf;
        break;
      }
      default: break;
    }
  }
  return out;
}

}  // namespace textui
