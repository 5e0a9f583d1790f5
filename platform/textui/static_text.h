// Static text and parameter text. The text is code page 437; the character 13 starts a new
// line, the character 3 at the start of a line centres that line, and long lines wrap at word
// boundaries. Parameter text fills a printf-style format from typed parameters
// (%d %ld %u %x %c %s with flags -, 0, width and precision; %% for a percent sign); a missing
// or mistyped parameter shows as nothing, so no format can read past its parameters.
// Palette: dialog entry 6 (static text).
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/textui/view.h"

namespace textui {

class StaticText : public View {
 public:
  StaticText(const Rect& bounds, std::string text);
  void Draw() override;
  Palette GetPalette() const override { return "\x06"; }
  virtual std::string GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); DrawView(); }

 protected:
  std::string text_;
};

// The rows a text occupies at a width, centring and breaking as StaticText draws it
// (each row: its column and its characters).
struct TextRow {
  int x;
  std::string text;
};
std::vector<TextRow> LayoutText(const std::string& text, int width);

using FormatParam = std::variant<long, std::string>;
std::string FormatParams(const std::string& format, const std::vector<FormatParam>& params);

class ParamText : public StaticText {
 public:
  ParamText(const Rect& bounds, std::string format);
  std::string GetText() const override { return FormatParams(text_, params_); }
  void SetParams(std::vector<FormatParam> params) { params_ = std::move(params); DrawView(); }
  const std::vector<FormatParam>& Params() const { return params_; }

 private:
  std::vector<FormatParam> params_;
};

}  // namespace textui
