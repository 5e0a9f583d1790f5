// Find, replace, search again and jump to line.
#include <algorithm>
#include <cstdlib>

#include "platform/textui/commands.h"
#include "tools/editor/editor.h"
#include "tools/editor/search_settings.h"

namespace editor {

using namespace textui;

namespace {

// Only a to z are folded; accented letters and other bytes above 127 match just themselves, even
// in a search that ignores case.
uint8_t Fold(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

}  // namespace

void Editor::Find() {
  // The settings are held by reference, so what is stored below is also what Replace offers next.
  // A cancelled dialog leaves them unchanged.
  SearchSettings& s = EditorSearch();
  DialogRequest r;
  r.find_text = s.find_text;
  r.options = s.options;
  if (!dialog || dialog(edFind, r) != cmOK) return;
  s.find_text = r.find_text.substr(0, kSearchTextMax);
  // Clearing the flag makes DoSearchReplace stop at the match; Replace sets it.
  s.options = static_cast<uint16_t>(r.options & ~efDoReplace);
  DoSearchReplace();
}

void Editor::Replace() {
  SearchSettings& s = EditorSearch();
  DialogRequest r;
  r.find_text = s.find_text;
  r.replace_text = s.replace_text;
  r.options = s.options;
  if (!dialog || dialog(edReplace, r) != cmOK) return;
  s.find_text = r.find_text.substr(0, kSearchTextMax);
  s.replace_text = r.replace_text.substr(0, kSearchTextMax);
  s.options = static_cast<uint16_t>(r.options | efDoReplace);
  DoSearchReplace();
}

void Editor::DoSearchReplace() {
  const SearchSettings& s = EditorSearch();
  const uint16_t options = s.options;
  const bool replace_all = (options & (efReplaceAll | efDoReplace)) == (efReplaceAll | efDoReplace);
  uint16_t answer;
  do {
    // Set again in each round, so that a failed search or a plain find ends the loop. A No to the
    // prompt is not a cancel, and the run goes on.
    answer = cmCancel;
    if (!Search(s.find_text, options)) {
      // A replace-all run ends with a failed search unless it is cancelled, so that failure is no
      // news to the user.
      if (!replace_all) Message(edSearchFailed);
    } else if (options & efDoReplace) {
      answer = cmYes;
      if (options & efPromptOnReplace) {
        DialogRequest r;
        r.cursor = MakeGlobal({cur_pos_.x - delta_.x, cur_pos_.y - delta_.y});
        Changed();
        answer = dialog ? dialog(edReplacePrompt, r) : cmCancel;
      }
      if (answer == cmYes) {
        // With margin 14 and "tiger" for "cat", a match at column 6 ends at 11 and is replaced,
        // while one at column 12 would end at 17 and is refused. The cursor is then behind the
        // match, so the next round does not find it again.
        int end_column = ColumnOf(sel_start_) + static_cast<int>(s.replace_text.size());
        if (word_wrap_ && end_column > right_margin_) {
          Message(edReplaceNotPossible);
        } else {
          InsertText(s.replace_text, false);
          TrackCursor(false);
        }
      }
    }
  } while (answer != cmCancel && replace_all);
}

// Searches from the cursor to the end of the text and does not start again from the top. A match
// is left selected.
bool Editor::Search(const std::string& text, uint16_t options) {
  const TextPos len = TextLength();
  const TextPos n = static_cast<TextPos>(text.size());
  if (n == 0 || n > len) return false;
  const bool exact = (options & efCaseSensitive) != 0;
  auto same = [&](uint8_t a, uint8_t b) { return exact ? a == b : Fold(a) == Fold(b); };
  const uint8_t first = static_cast<uint8_t>(text[0]);
  for (TextPos i = cur_ptr_; i + n <= len; ++i) {
    if (!same(At(i), first)) continue;
    TextPos k = 1;
    while (k < n && same(At(i + k), static_cast<uint8_t>(text[k]))) ++k;
    if (k < n) continue;
    if (options & efWholeWordsOnly) {
      // Any character above the blank counts as part of a word, punctuation included: "and" is not
      // found as a whole word in "and,".
      bool word_before = i > 0 && At(i - 1) > ' ';
      bool word_after = i + n < len && At(i + n) > ' ';
      if (word_before || word_after) continue;
    }
    SetCurPtr(i, kMove);
    // Extending after the move selects the match and leaves the cursor at its end, where the next
    // search starts.
    SetCurPtr(i + n, kExtend);
    bool in_view = cur_pos_.y >= delta_.y && cur_pos_.y < delta_.y + size_.y &&
                   cur_pos_.x >= delta_.x && cur_pos_.x < delta_.x + size_.x;
    TrackCursor(!in_view);
    Changed();
    return true;
  }
  return false;
}

void Editor::JumpToLine() {
  DialogRequest r;
  r.jump_text = jump_text;
  if (!dialog || dialog(edJumpTo, r) != cmOK) return;
  long line = std::strtol(r.jump_text.c_str(), nullptr, 10);
  // The number is read from the full text before this cut, so "10000" is refused and not taken as
  // 1000. The entry is kept for the next dialog even when it is refused.
  jump_text = r.jump_text.substr(0, 4);
  if (line < 1 || line > 9999 || line == cur_pos_.y + 1) return;
  SetCurPtr(0, kMove);
  TextPos p = 0;
  // A number past the end stops at the last line: 99 in a text of five lines goes to the fifth.
  for (long l = 1; l < line && LineEnd(p) < TextLength(); ++l) p = NextLine(p);
  SetCurPtr(p, kMove);
  TrackCursor(true);
}

}  // namespace editor
