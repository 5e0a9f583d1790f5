// Word wrap at the right margin, paragraph and document reformatting, centring, the Tab key
// with its ruler, and the margin and tab dialogs.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/textui/commands.h"
#include "tools/editor/editor.h"

namespace editor {

using namespace textui;

namespace {

bool IsBlank(uint8_t c) { return c == ' ' || c == 9; }

// With a wide margin, a break within the first characters of the whole text is not taken: the
// line's first word has to fit instead (message 15).
constexpr TextPos kUnbrokenTextStart = 20;
// The short-line rule applies only above this value, so a margin of exactly 50 does not have it.
constexpr int kWideMargin = 50;

}  // namespace

Editor::WrapResult Editor::WrapLine() {
  if (TextLength() + 1 >= BufferSize()) return WrapResult::kNotWrapped;
  const TextPos start = LineStart(cur_ptr_);
  TextPos first_break = NextWord(start);
  if (auto_indent_ && IsBlank(At(start))) first_break = std::min(first_break, cur_ptr_);
  wrap_mark_ = cur_ptr_;
  RemoveTrailingBlanks();
  first_break = std::min(first_break, LineEnd(start));
  if (cur_pos_.x == 0) {
    NewLine(auto_indent_);
    TrackCursor(false);
    return WrapResult::kWrapped;
  }
  const TextPos cur = cur_ptr_;
  if (PrevWord(cur) <= start) {
    // One word up to the cursor: it cannot be broken.
    bool blank = false;
    for (TextPos i = cur; i > start && !blank; --i) blank = IsBlank(At(i - 1));
    if (!blank) {
      Message(edWrapNotPossible);
      return WrapResult::kContinuousLine;
    }
    TextPos q = cur;
    while (q > start && IsBlank(At(q - 1))) --q;
    if (q == start) NewLine(false);
  } else {
    // A break before the word at `e` leaves the line up to the end of the word before it; a
    // line that ends right at the margin stays whole, as it does while typing.
    auto kept_end = [&](TextPos e) {
      while (e > start && IsBlank(At(e - 1))) --e;
      return e;
    };
    TextPos e = cur;
    while (e > first_break && kept_end(e) - start > static_cast<TextPos>(right_margin_)) e = PrevWord(e);
    // At the very start of the text a wide margin takes no break that short.
    if (right_margin_ > kWideMargin && e < kUnbrokenTextStart) e = first_break;
    if (e <= first_break) {
      // Refused: the cursor stays where it was.
      Message(edReformNotPossible);
      SetCurPtr(wrap_mark_, kMove);
      return WrapResult::kNotWrapped;
    }
    SetCurPtr(e, kMove);
    NewLine(auto_indent_);
  }
  SetCurPtr(wrap_mark_, kMove);
  TrackCursor(false);
  return WrapResult::kWrapped;
}

bool Editor::ReformatParagraph() {
  if (!word_wrap_) SetWordWrap(true);
  const TextPos margin = static_cast<TextPos>(right_margin_);
  TextPos start = LineStart(cur_ptr_);
  if (LineEnd(cur_ptr_) == start) {
    if (cur_ptr_ < TextLength()) SetCurPtr(LineMove(cur_ptr_, 1), kMove);
    return true;
  }
  if (NextWord(start) - start + 1 >= margin) {
    Message(edReformNotPossible);
    return false;
  }
  TextPos p = start;
  while (LineEnd(p) < TextLength()) {
    p = NextLine(p);
    if (LineEnd(p) == p) break;
  }
  paragraph_end_ = LineEnd(p);
  while (cur_ptr_ < TextLength() && cur_ptr_ + 2 < paragraph_end_) {
    SetCurPtr(LineEnd(cur_ptr_), kMove);
    RemoveTrailingBlanks();
    // The paragraph's last line is neither joined nor padded: blanks after its last word
    // would only push it past the margin onto an empty line of its own.
    if (cur_ptr_ + 2 != paragraph_end_ && cur_ptr_ < TextLength()) {
      DeleteRange(cur_ptr_, NextWord(cur_ptr_));
      RemoveTrailingBlanks();
      uint8_t before = cur_ptr_ > 0 ? At(cur_ptr_ - 1) : 0;
      bool sentence_end = before == '.' || before == '!' || before == '?' || before == ':';
      if (!InsertAtCursor(sentence_end ? "  " : " ")) return false;
    }
    SetCurPtr(LineEnd(cur_ptr_), kMove);
    while (static_cast<TextPos>(LineLength(cur_ptr_)) > margin) {
      TextPos line = LineStart(cur_ptr_);
      int length = LineLength(cur_ptr_);
      if (WrapLine() != WrapResult::kWrapped) return false;
      // A wrap that found nothing to break (an indented single word) would go on for ever.
      if (LineStart(cur_ptr_) == line && LineLength(cur_ptr_) == length) return false;
    }
    TextPos line = LineStart(cur_ptr_);
    SetCurPtr(static_cast<TextPos>(LineLength(cur_ptr_)) > margin ? line + margin : LineEnd(cur_ptr_), kMove);
  }
  // Blanks the paragraph's last line ended in go.
  RemoveTrailingBlanks();
  if (cur_ptr_ < TextLength()) SetCurPtr(LineMove(cur_ptr_, 1), kMove);
  return true;
}

void Editor::ReformatDocument() {
  if (!word_wrap_) SetWordWrap(true);
  DialogRequest r;
  if (!dialog || dialog(edReformatDocument, r) != cmOK) return;
  if (r.reformat_from == 1) SetCurPtr(0, kMove);
  // An empty line counts as a success that moves one line down, so the gaps between paragraphs do
  // not end the loop. A cursor that did not move does, as the next round would do the same again.
  for (;;) {
    TextPos before = cur_ptr_;
    bool ok = ReformatParagraph();
    TrackCursor(false);
    if (!ok || cur_ptr_ >= TextLength() || cur_ptr_ == before) break;
  }
}

void Editor::CenterLine() {
  TextPos start = LineStart(cur_ptr_);
  if (LineEnd(start) == start) return;
  const TextPos margin = static_cast<TextPos>(right_margin_);
  SetCurPtr(start, kMove);
  RemoveTrailingBlanks();
  TextPos end = LineEnd(start);
  if (IsBlank(At(start))) {
    TextPos word = start;
    while (word < end && IsBlank(At(word))) ++word;
    if (word == end || end - word > margin) return;
    DeleteRange(start, word);
  } else if (end - start > margin) {
    return;
  }
  TextPos length = LineEnd(start) - start;
  // Both length checks above keep margin - length from going below zero. "abc" with margin 76 gets
  // (76 - 3) / 2 = 36 blanks.
  if (!InsertAtCursor(std::string((margin - length) / 2, ' '))) return;
  SetCurPtr(LineEnd(cur_ptr_), kMove);
}

void Editor::TabKey() {
  const int x = cur_pos_.x;
  const int ruler_length = static_cast<int>(tab_ruler_.size());
  // The search begins one column right of the cursor, so a cursor on a stop goes to the next one.
  // The target column is i - 1: with "   x   x" and x = 0, i ends at 4 and three blanks go in.
  int i = x + 1;
  do {
    ++i;
  } while (i < ruler_length && tab_ruler_[i - 1] == ' ');
  auto next_line = [&] { SetCurPtr(NextLine(cur_ptr_), kMove); };
  if (ruler_length == 0) {
    next_line();
  } else if (!overwrite_) {
    if (i > right_margin_ || i > ruler_length) {
      next_line();
    } else {
      InsertText(std::string(static_cast<size_t>(i - x - 1), ' '), false);
    }
  } else {
    if (i > LineLength(cur_ptr_) || i > ruler_length) {
      next_line();
    } else {
      SetCurPtr(CharPtr(LineStart(cur_ptr_), i - 1), kMove);
    }
  }
}

void Editor::RightMarginDialog() {
  DialogRequest r;
  r.margin_text = std::to_string(right_margin_);
  if (!dialog || dialog(edRightMargin, r) != cmOK) return;
  char* end = nullptr;
  long margin = std::strtol(r.margin_text.c_str(), &end, 10);
  // Text without a number leaves the margin alone. The clamp only makes the cast to int fit;
  // SetRightMargin still judges the range.
  if (end != r.margin_text.c_str()) SetRightMargin(static_cast<int>(std::clamp(margin, -1L, 1000L)));
}

void Editor::TabSettingsDialog() {
  DialogRequest r;
  r.tab_ruler = tab_ruler_.substr(0, kMaxRulerLength);
  if (!dialog || dialog(edTabSettings, r) != cmOK) return;
  std::string ruler = r.tab_ruler;
  while (!ruler.empty() && static_cast<uint8_t>(ruler.back()) <= 32) ruler.pop_back();
  SetTabRuler(ruler);
}

void Editor::ToggleWordWrap() { SetWordWrap(!word_wrap_); }

}  // namespace editor
