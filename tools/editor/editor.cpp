/*
 * Implements a text view over a gap buffer, from character and line arithmetic up to drawing and
 * event handling. HandleEvent sends keys through HandleKey and commands to DoCommand, which tries
 * MoveCommand first; once an event is used up, it scrolls to the cursor and calls Changed to
 * refresh limits, bars, commands and screen. The buffer's gap stands at cur_ptr_, so a cursor move
 * goes through MoveGapTo, while InsertAtCursor, DeleteRange and Undo keep cursor row and column,
 * selection and markers in step with the text. Drawing starts at draw_ptr_, the start of line
 * delta_.y; an edit before it clears draw_valid_, and UpdateDrawPtr finds it again. Editors share
 * one static clipboard, which is itself an editor.
 */
#include "tools/editor/editor.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/program.h"
#include "platform/textui/scroll_bar.h"
#include "tools/editor/editor_commands.h"
#include "tools/editor/editor_keys.h"
#include "tools/editor/indicator.h"

namespace editor {

using namespace textui;

// Null means there is no clipboard, and cut, copy and paste then do nothing. Many methods compare
// it with this, because the clipboard editor must not copy to or paste from itself.
Editor* Editor::clipboard = nullptr;

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kTab = 9;

// Everything above the blank counts, punctuation and bytes from 128 up included, so "a,b" is one
// word; tabs and line breaks separate words.
bool IsWordChar(uint8_t c) { return c > 32; }

// Marks columns 5, 10 and so on to 70, counted from 1: i = 5 sets index 4, and i = 70 sets index
// 69, the last of the string.
std::string DefaultRuler() {
  std::string ruler(70, ' ');
  for (int i = 5; i <= 70; i += 5) ruler[i - 1] = 'x';
  return ruler;
}

// Commands this view carries out itself; others of its keys travel on to its owner.
bool EditorHandles(uint16_t c) {
  // The tests rely on the numeric order of the command constants. A command outside these ranges
  // is not run here even if DoCommand has a case for it: HandleKey passes it to the owner and
  // HandleEvent leaves it alone.
  return (c >= cmCut && c <= cmClear) || (c >= cmFind && c <= cmSearchAgain) ||
         (c >= cmCenterLine && c <= cmWordWrap) || (c >= cmCharLeft && c <= cmHideSelect);
}

// Commands after which the blanks at the end of the cursor's line stay.
bool KeepsTrailingBlanks(uint16_t c) { return c == cmNewLine || c == cmBackSpace || c == cmTabKey; }

}  // namespace

Editor::Editor(const Rect& bounds, ScrollBar* h_scroll_bar, ScrollBar* v_scroll_bar,
               Indicator* indicator, TextPos buffer_size)
    : View(bounds), buffer_(buffer_size), h_scroll_bar_(h_scroll_bar), v_scroll_bar_(v_scroll_bar),
      indicator_(indicator), tab_ruler_(DefaultRuler()) {
  options_ |= ofSelectable;
  grow_mode_ = gfGrowHiX | gfGrowHiY;
  ShowCursor();
  // An editor without a usable buffer still exists: Valid answers false to cmValid, and DoCommand
  // and typed characters then do nothing.
  if (!IsValid()) Message(edOutOfMemory);
  UpdateScrollBars();
  UpdateIndicator();
}

Editor::~Editor() {
  // The pointer is shared, so the other editors would go on using a destroyed object if it stayed
  // set.
  if (clipboard == this) clipboard = nullptr;
}

bool Editor::Valid(uint16_t command) { return command != cmValid || IsValid(); }

uint16_t Editor::Message(int number) {
  DialogRequest request;
  request.file_name = file_name;
  // With no dialog function installed the answer is cmCancel, so callers see the same result as
  // from a user who cancels.
  return dialog ? dialog(number, request) : cmCancel;
}

// ---------------------------------------------------------------------------------------------
// Positions.

TextPos Editor::LineStart(TextPos p) const {
  // Walks back to just after the previous CR, then steps over the LF that follows it. In "ab", CR,
  // LF, "cd", position 5 walks back to 3, the LF, and the result is 4.
  TextPos q = p;
  while (q > 0 && At(q - 1) != kCR) --q;
  // The test q < p keeps the result from passing p when p itself stands on the LF.
  if (q > 0 && q < p && At(q) == kLF) ++q;
  return q;
}

TextPos Editor::LineEnd(TextPos p) const {
  TextPos len = TextLength();
  while (p < len && At(p) != kCR) ++p;
  return p;
}

TextPos Editor::NextChar(TextPos p) const {
  TextPos len = TextLength();
  if (p >= len) return len;
  // CR and LF count as one character here and in PrevChar, so the cursor does not stop between
  // them and a deletion by character takes both. A lone CR or LF is a single step.
  if (At(p) == kCR && p + 1 < len && At(p + 1) == kLF) return p + 2;
  return p + 1;
}

TextPos Editor::PrevChar(TextPos p) const {
  if (p == 0) return 0;
  if (p >= 2 && At(p - 1) == kLF && At(p - 2) == kCR) return p - 2;
  return p - 1;
}

// On the last line this gives the text length, as LineEnd stops there and NextChar does not go
// past it.
TextPos Editor::NextLine(TextPos p) const { return NextChar(LineEnd(p)); }

// On the first line this gives 0, since PrevChar(0) is 0.
TextPos Editor::PrevLine(TextPos p) const { return LineStart(PrevChar(LineStart(p))); }

// Skips the rest of the current word, then the gap after it: in "ab  cd" position 0 leads to 4.
// Line breaks are part of the gap, so the search runs on into later lines.
TextPos Editor::NextWord(TextPos p) const {
  TextPos len = TextLength();
  while (p < len && IsWordChar(At(p))) p = NextChar(p);
  while (p < len && !IsWordChar(At(p))) p = NextChar(p);
  return p;
}

TextPos Editor::PrevWord(TextPos p) const {
  while (p > 0 && !IsWordChar(At(PrevChar(p)))) p = PrevChar(p);
  while (p > 0 && IsWordChar(At(PrevChar(p)))) p = PrevChar(p);
  return p;
}

int Editor::CharPos(TextPos from, TextPos to) const {
  int col = 0;
  // A tab leads to the next multiple of 8: from column 3, (3 | 7) + 1 is 8, and from column 8 it
  // is 16. CharPtr and Draw use the same formula and must agree with it, or the cursor would be
  // shown away from its character.
  for (TextPos p = from; p < to; ++p) col = At(p) == kTab ? (col | 7) + 1 : col + 1;
  return col;
}

// The inverse of CharPos. A line shorter than the column gives the line's end.
TextPos Editor::CharPtr(TextPos line_start, int column) const {
  TextPos len = TextLength();
  TextPos p = line_start;
  int col = 0;
  while (col < column && p < len && At(p) != kCR) {
    int next = At(p) == kTab ? (col | 7) + 1 : col + 1;
    // A column inside a tab gives the tab itself: with "a", tab, "b" and column 5, the tab would
    // lead from 1 to 8, so the result is position 1.
    if (next > column) break;
    col = next;
    ++p;
  }
  return p;
}

// Moves by whole lines and keeps the screen column rather than the character offset, so tabs are
// allowed for. It stops at the first or last line when count asks for more.
TextPos Editor::LineMove(TextPos p, int count) const {
  TextPos start = LineStart(p);
  int col = CharPos(start, p);
  for (; count > 0 && LineEnd(start) < TextLength(); --count) start = NextLine(start);
  for (; count < 0 && start > 0; ++count) start = PrevLine(start);
  return CharPtr(start, col);
}

// ---------------------------------------------------------------------------------------------
// Cursor, selection and scrolling.

void Editor::MoveGapTo(TextPos p) {
  p = std::min(p, TextLength());
  // Staying in place keeps ins_count_, so text typed so far can still be taken back by Undo.
  if (p == cur_ptr_) return;
  if (p > cur_ptr_) {
    // The row is adjusted by the breaks between the old and the new place, which avoids counting
    // from the start of the text.
    cur_pos_.y += static_cast<int>(buffer_.CountBreaks(cur_ptr_, p));
  } else {
    cur_pos_.y -= static_cast<int>(buffer_.CountBreaks(p, cur_ptr_));
  }
  buffer_.MoveGap(p);
  // Undo removes the ins_count_ characters just before the cursor; after a move those would no
  // longer be the typed ones.
  ins_count_ = 0;
  cur_ptr_ = p;
  cur_pos_.x = ColumnOf(p);
}

void Editor::SetCurPtr(TextPos p, SelectMode mode) {
  TextPos anchor;
  if (mode == kMove) {
    anchor = p;
  } else {
    // The anchor is the end of the selection the cursor is not on, so extending moves the cursor's
    // end and can cross over the other one. Without a selection both ends are the cursor's own
    // place.
    anchor = cur_ptr_ == sel_start_ ? sel_end_ : sel_start_;
  }
  if (p < anchor) {
    if (mode == kDouble) {
      p = PrevLine(NextLine(p));
      anchor = NextLine(PrevLine(anchor));
    }
    MoveGapTo(p);
    sel_start_ = p;
    sel_end_ = anchor;
  } else {
    if (mode == kDouble) {
      p = NextLine(p);
      anchor = PrevLine(NextLine(anchor));
    }
    MoveGapTo(p);
    sel_start_ = anchor;
    sel_end_ = p;
  }
  DrawView();
}

void Editor::SetSelect(TextPos start, TextPos end, bool cursor_at_start) {
  TextPos len = TextLength();
  start = std::min(start, len);
  // An end before the start is raised to it, which gives an empty selection.
  end = std::min(std::max(end, start), len);
  MoveGapTo(cursor_at_start ? start : end);
  sel_start_ = start;
  sel_end_ = end;
  TrackCursor(false);
  Changed();
}

void Editor::ScrollTo(int x, int y) {
  // The outer max wins when the text is smaller than the view: limit 10 and size 25 give -15,
  // which becomes 0.
  x = std::max(0, std::min(x, limit_.x - size_.x));
  y = std::max(0, std::min(y, limit_.y - size_.y));
  // Returning here when nothing moves saves the search for the first line and a redraw.
  if (x == delta_.x && y == delta_.y) return;
  delta_ = {x, y};
  UpdateDrawPtr();
  UpdateScrollBars();
  DrawView();
}

void Editor::TrackCursor(bool center) {
  if (center) {
    // Puts the cursor's line in the middle of the view, and its column at the right edge or, after
    // the clamp in ScrollTo, further left.
    ScrollTo(cur_pos_.x - size_.x + 1, cur_pos_.y - size_.y / 2);
  } else {
    // Scrolls by the least amount that shows the cursor. With a width of 80 and delta_.x 0, column
    // 85 gives max(6, 0) = 6; from 6, going back to column 3 gives max(-76, 3) = 3.
    ScrollTo(std::max(cur_pos_.x - size_.x + 1, std::min(delta_.x, cur_pos_.x)),
             std::max(cur_pos_.y - size_.y + 1, std::min(delta_.y, cur_pos_.y)));
  }
}

// Keeps draw_ptr_ at the start of line delta_.y, walking from whichever known line start is
// nearest: the old first line, the cursor's line, the start or the end of the text.
void Editor::UpdateDrawPtr() {
  struct Anchor { TextPos pos; int line; };
  Anchor best{0, 0};
  auto consider = [&](Anchor a) {
    if (std::abs(a.line - delta_.y) < std::abs(best.line - delta_.y)) best = a;
  };
  consider({LineStart(cur_ptr_), cur_pos_.y});
  // After an edit before it, draw_ptr_ may no longer be a line start, so it is a candidate only
  // while valid.
  if (draw_valid_) consider({draw_ptr_, draw_line_});
  consider({LineStart(TextLength()), LineCount() - 1});
  TextPos p = best.pos;
  for (int line = best.line; line < delta_.y; ++line) p = NextLine(p);
  for (int line = best.line; line > delta_.y; --line) p = PrevLine(p);
  draw_ptr_ = p;
  draw_line_ = delta_.y;
  draw_valid_ = true;
}

void Editor::UpdateScrollBars() {
  // Setting a bar can send cmScrollBarChanged back to this editor. The flag stops a nested update,
  // and HandleEvent ignores the broadcast while it is set.
  if (updating_bars_) return;
  updating_bars_ = true;
  if (h_scroll_bar_ != nullptr)
    h_scroll_bar_->SetParams(delta_.x, 0, std::max(0, limit_.x - size_.x), std::max(1, size_.x / 2), 1);
  if (v_scroll_bar_ != nullptr)
    v_scroll_bar_->SetParams(delta_.y, 0, std::max(0, limit_.y - size_.y), std::max(1, size_.y - 1), 1);
  updating_bars_ = false;
}

void Editor::UpdateIndicator() {
  if (indicator_ == nullptr) return;
  indicator_->SetValue({cur_pos_.y, cur_pos_.x, auto_indent_, modified_, word_wrap_});
}

void Editor::UpdateCommands() {
  auto set = [](uint16_t c, bool on) { on ? EnableCommand(c) : DisableCommand(c); };
  if (!GetState(sfFocused | sfActive)) {
    // Other views use some of these numbers too (23 is the help window's previous topic): an
    // editor that loses the focus gives them back enabled.
    if (owns_commands_)
      for (uint16_t c : {cmUndo, cmCut, cmCopy, cmClear, cmPaste}) set(c, true);
    // Cleared so that later calls without the focus leave the commands as another view has set
    // them.
    owns_commands_ = false;
    return;
  }
  owns_commands_ = true;
  // The clipboard editor needs its selection as the text to paste, so it does not offer to cut,
  // copy or clear it.
  bool has_sel = HasSelection() && this != clipboard;
  set(cmUndo, undo_allowed && HasUndo());
  set(cmCut, has_sel);
  set(cmCopy, has_sel);
  set(cmClear, has_sel);
  set(cmPaste, clipboard != nullptr && clipboard != this && clipboard->HasSelection());
  set(cmFind, true);
  set(cmReplace, true);
  set(cmSearchAgain, true);
}

// After any change of the text, the cursor or the scroll position.
void Editor::Changed() {
  // The limits come first, because the clamp below and the scroll bars work from them.
  limit_.y = LineCount();
  // A deletion can leave the view scrolled past the new end, so delta_.y is pulled back before the
  // cursor is placed relative to it.
  if (!draw_valid_ || delta_.y > std::max(0, limit_.y - size_.y)) {
    delta_.y = std::max(0, std::min(delta_.y, limit_.y - size_.y));
    UpdateDrawPtr();
  }
  SetCursor(cur_pos_.x - delta_.x, cur_pos_.y - delta_.y);
  UpdateScrollBars();
  UpdateIndicator();
  UpdateCommands();
  DrawView();
}

void Editor::SetState(uint16_t state, bool enable) {
  View::SetState(state, enable);
  // Keys that went elsewhere meanwhile (help, another window) have ended a pending prefix.
  if ((state & (sfActive | sfFocused)) && !enable) key_state_ = 0;
  if (state & (sfActive | sfFocused | sfSelected)) UpdateCommands();
}

void Editor::ChangeBounds(const Rect& bounds) {
  View::ChangeBounds(bounds);
  delta_.x = std::max(0, std::min(delta_.x, limit_.x - size_.x));
  delta_.y = std::max(0, std::min(delta_.y, limit_.y - size_.y));
  // The new size may have changed delta_.y, and ScrollTo returns early when the cursor needs no
  // scrolling, so the first line is found here.
  UpdateDrawPtr();
  TrackCursor(false);
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Changes of the text.

void Editor::MarkersInserted(TextPos at, TextPos count) {
  // 0 stands for an unset marker and must not move. A marker exactly at the insertion point moves
  // on, staying with its character.
  for (TextPos& m : markers_)
    if (m != 0 && m >= at) m += count;
  if (paragraph_end_ >= at) paragraph_end_ += count;
  if (wrap_mark_ >= at) wrap_mark_ += count;
}

// Deleting 10 to 15 clears a marker at 12 and moves one at 20 to 15, while a paragraph end at 12
// falls back to 10.
void Editor::MarkersDeleted(TextPos from, TextPos to) {
  TextPos n = to - from;
  for (TextPos& m : markers_) {
    if (m == 0) continue;
    // A marker stands on a character: it goes with it.
    if (m >= from && m < to) m = 0;
    else if (m >= to) m -= n;
  }
  auto follow = [&](TextPos& p) { p = p >= to ? p - n : std::min(p, from); };
  follow(paragraph_end_);
  follow(wrap_mark_);
}

// Puts the bytes at the cursor, which ends up after them, and leaves no selection. On failure
// nothing has changed but the message shown. It does not redraw; callers or HandleEvent call
// Changed.
bool Editor::InsertAtCursor(std::string_view bytes) {
  if (bytes.empty()) return true;
  TextPos n = static_cast<TextPos>(bytes.size());
  if (n > buffer_.Room() || TextLength() + n > kMaxTextLength) {
    Message(edOutOfMemory);
    return false;
  }
  // An insertion exactly at draw_ptr_ leaves it the start of its line, so only one before it makes
  // it invalid.
  if (cur_ptr_ < draw_ptr_) draw_valid_ = false;
  MarkersInserted(cur_ptr_, n);
  buffer_.Insert(bytes);
  cur_pos_.y += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\r'));
  cur_ptr_ += n;
  ins_count_ += n;
  // With nothing counted as typed and the record forgotten, a later Undo cannot act on text from a
  // time when undo was off.
  if (!undo_allowed) {
    ins_count_ = 0;
    buffer_.ForgetUndo();
  }
  cur_pos_.x = ColumnOf(cur_ptr_);
  sel_start_ = sel_end_ = cur_ptr_;
  modified_ = true;
  return true;
}

// Every deletion comes here. The cursor, the selection, the place markers, the paragraph end
// and the undo record all follow the text: what stood after the range moves back by its length,
// what stood inside it ends at its start. A deletion the user asks for keeps the bytes as the
// undo text (a range away from the cursor starts a new undo record there) and leaves no
// selection; the editor's own tidying drops them, keeps the undo record as it was and lets a
// selection stay on its text.
void Editor::DeleteRange(TextPos from, TextPos to, Deletion kind) {
  to = std::min(to, TextLength());
  // Leaves modified_ as it is for an empty range, so tidying a line without trailing blanks, or
  // deleting an empty selection, does not mark the text as changed.
  if (from >= to) return;
  const bool keep = kind == Deletion::kByUser && undo_allowed;
  // The buffer keeps deleted bytes only from directly before or after the gap, so the cursor is
  // first brought to the end of a range that touches it at neither end.
  if (keep && cur_ptr_ != from && cur_ptr_ != to) MoveGapTo(to);
  if (from < draw_ptr_) draw_valid_ = false;
  const TextPos n = to - from;
  TextPos typed_gone = 0;  // of the characters typed since the cursor last moved
  if (from < cur_ptr_) {
    const TextPos end = std::min(to, cur_ptr_);
    // The breaks have to be counted while the bytes are still in the buffer, and only those before
    // the cursor affect its row.
    cur_pos_.y -= static_cast<int>(buffer_.CountBreaks(from, end));
    // With the cursor at 20 and 5 characters typed, deleting 12 to 20 gives typed_from 15 and
    // typed_gone 5: the typed ones are taken off ins_count_, and the three before them are older
    // text.
    const TextPos typed_from = std::max(from, cur_ptr_ - ins_count_);
    typed_gone = end > typed_from ? end - typed_from : 0;
    ins_count_ -= typed_gone;
  }
  // Drop also serves ranges that do not touch the cursor, which is why tidying needs no cursor
  // move.
  if (!keep) {
    buffer_.Drop(from, to);
  } else if (cur_ptr_ == to) {
    buffer_.DeleteBefore(n, typed_gone);
  } else {
    buffer_.DeleteAfter(n);
  }
  auto follow = [&](TextPos p) { return p >= to ? p - n : std::min(p, from); };
  cur_ptr_ = follow(cur_ptr_);
  if (kind == Deletion::kByUser) {
    sel_start_ = sel_end_ = cur_ptr_;
  } else {
    sel_start_ = follow(sel_start_);
    sel_end_ = follow(sel_end_);
  }
  MarkersDeleted(from, to);
  cur_pos_.x = ColumnOf(cur_ptr_);
  modified_ = true;
}

void Editor::DeleteSelect() { DeleteRange(sel_start_, sel_end_); }

bool Editor::InsertText(std::string_view text, bool select_text) {
  TextPos sel_len = sel_end_ - sel_start_;
  TextPos n = static_cast<TextPos>(text.size());
  // Deleting the selection backwards drops what was typed since the cursor last moved; without
  // undo every deleted byte is dropped.
  TextPos freed = !undo_allowed ? sel_len : (cur_ptr_ == sel_end_ ? std::min(sel_len, ins_count_) : 0);
  // Both limits are tested before the selection is deleted, so a refused insertion leaves it in
  // place. With Room 3 and a selection of 10 older characters kept for undo, inserting 8 is
  // refused although the text would shrink, since freed is 0.
  if (n > buffer_.Room() + freed || TextLength() - sel_len + n > kMaxTextLength) {
    Message(edOutOfMemory);
    return false;
  }
  DeleteSelect();
  TextPos start = cur_ptr_;
  InsertAtCursor(text);
  // ClipCopy asks for this, because ClipPaste takes the clipboard's selection and not its whole
  // text.
  if (select_text) {
    sel_start_ = start;
    sel_end_ = cur_ptr_;
  }
  Changed();
  return true;
}

bool Editor::InsertFrom(const Editor& source) { return InsertText(source.Selection(), false); }

bool Editor::LoadText(std::string_view text) {
  bool fits = text.size() <= buffer_.Size() && text.size() <= kMaxTextLength && buffer_.Assign(text);
  // Text that does not fit leaves the editor empty rather than with its old contents, and the
  // result is false.
  if (!fits) buffer_.Assign({});
  buffer_.MoveGap(0);
  cur_ptr_ = sel_start_ = sel_end_ = 0;
  cur_pos_ = {0, 0};
  delta_ = {0, 0};
  draw_ptr_ = 0;
  draw_line_ = 0;
  draw_valid_ = true;
  ins_count_ = 0;
  markers_.fill(0);
  paragraph_end_ = 0;
  selecting_ = false;
  modified_ = false;
  Changed();
  return fits;
}

void Editor::SetModified(bool modified) {
  modified_ = modified;
  UpdateIndicator();
}

void Editor::RemoveTrailingBlanks() {
  const TextPos end = LineEnd(cur_ptr_);
  const TextPos start = LineStart(cur_ptr_);
  // Only blanks are taken; a tab ends the search. A cursor standing among the removed blanks falls
  // back to where they began.
  TextPos blanks = end;
  while (blanks > start && At(blanks - 1) == ' ') --blanks;
  DeleteRange(blanks, end, Deletion::kTidy);
}

void Editor::Undo() {
  if (!undo_allowed || !HasUndo()) return;
  // The same as from < draw_ptr_, with from computed just below.
  if (cur_ptr_ < draw_ptr_ + ins_count_) draw_valid_ = false;
  TextPos from = cur_ptr_ - ins_count_;
  cur_pos_.y -= static_cast<int>(buffer_.CountBreaks(from, cur_ptr_));
  MarkersDeleted(from, cur_ptr_);
  // All these characters were typed since the last move, so they are dropped and do not join the
  // undo text about to be restored.
  buffer_.DeleteBefore(ins_count_, ins_count_);
  cur_ptr_ = from;
  ins_count_ = 0;
  TextPos restored = buffer_.UndoLength();
  MarkersInserted(cur_ptr_, restored);
  buffer_.RestoreUndo();
  // The restored text goes in after the cursor, which is why the cursor's row needs no change for
  // it. If 3 letters replaced a selected word of 10, Undo removes the 3 and brings back the 10,
  // selected.
  sel_start_ = cur_ptr_;
  sel_end_ = cur_ptr_ + restored;
  cur_pos_.x = ColumnOf(cur_ptr_);
  modified_ = true;
}

void Editor::NewLine(bool auto_indent) {
  RemoveTrailingBlanks();
  TextPos start = LineStart(cur_ptr_);
  TextPos indent_end = start;
  while (indent_end < cur_ptr_ && (At(indent_end) == ' ' || At(indent_end) == kTab)) ++indent_end;
  std::string text = "\r\n";
  // The indent is copied before the blanks left of the cursor are deleted: with four blanks, the
  // cursor and then "x", those blanks are the indent and would be gone afterwards.
  if (auto_indent) text += buffer_.Slice(start, indent_end);
  TextPos blanks = cur_ptr_;
  while (blanks > start && At(blanks - 1) == ' ') --blanks;
  DeleteRange(blanks, cur_ptr_);
  InsertAtCursor(text);
}

void Editor::TypeChar(uint8_t ch) {
  // Selecting the next character makes InsertText replace it. At the end of a line nothing is
  // selected, so overwriting does not swallow the line break.
  if (overwrite_ && !HasSelection() && cur_ptr_ != LineEnd(cur_ptr_)) sel_end_ = NextChar(cur_ptr_);
  char c = static_cast<char>(ch);
  if (!InsertText(std::string_view(&c, 1), false)) return;
  const TextPos typed_end = cur_ptr_;
  if (!word_wrap_ || cur_pos_.x <= right_margin_) return;
  switch (WrapLine()) {
    case WrapResult::kWrapped: break;
    case WrapResult::kContinuousLine:
      // A word that cannot be broken takes back the letter just typed. A blank typed after it
      // has already gone with the line's trailing blanks; the word's own last letter stays.
      if (cur_ptr_ == typed_end) DeleteRange(PrevChar(cur_ptr_), cur_ptr_);
      break;
    case WrapResult::kNotWrapped:
      // A refused break leaves the line as typed, a blank typed last included.
      if (cur_ptr_ != typed_end && ch == ' ') InsertAtCursor(" ");
      break;
  }
}

// Selecting the clipboard's whole text first makes the insertion replace it. Returns false when
// nothing was copied, and ClipCut then deletes nothing.
bool Editor::ClipCopy() {
  if (clipboard == nullptr || clipboard == this || !HasSelection()) return false;
  clipboard->SetSelect(0, clipboard->TextLength());
  bool ok = clipboard->InsertText(Selection(), true);
  selecting_ = false;
  return ok;
}

void Editor::ClipCut() {
  if (ClipCopy()) DeleteSelect();
}

void Editor::ClipPaste() {
  if (clipboard == nullptr || clipboard == this || !clipboard->HasSelection()) return;
  if (word_wrap_ && cur_pos_.x > right_margin_) {
    Message(edPasteNotPossible);
    return;
  }
  InsertFrom(*clipboard);
}

// ---------------------------------------------------------------------------------------------
// Settings.

void Editor::SetAutoIndent(bool on) {
  auto_indent_ = on;
  UpdateIndicator();
}

void Editor::SetOverwrite(bool on) {
  overwrite_ = on;
  on ? BlockCursor() : NormalCursor();
}

void Editor::SetWordWrap(bool on) {
  word_wrap_ = on;
  UpdateIndicator();
}

bool Editor::SetRightMargin(int margin) {
  // A value outside 10 to 256 is refused and the old margin stays.
  if (margin < 10 || margin > 256) return false;
  right_margin_ = margin;
  return true;
}

void Editor::SetTabRuler(std::string ruler) {
  if (ruler.size() > static_cast<size_t>(kMaxRulerLength)) ruler.resize(kMaxRulerLength);
  tab_ruler_ = std::move(ruler);
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void Editor::Draw() {
  if (!draw_valid_) UpdateDrawPtr();
  uint8_t normal = GetColor(1);
  uint8_t selected = GetColor(2);
  TextPos len = TextLength();
  TextPos p = draw_ptr_;
  int lines = LineCount();
  for (int y = 0; y < size_.y; ++y) {
    DrawBuffer b(size_.x);
    b.MoveChar(0, ' ', normal, size_.x);
    // Rows below the last line keep the blanks just put into the buffer.
    if (draw_line_ + y < lines) {
      int col = 0;
      int right = delta_.x + size_.x;
      while (p < len && At(p) != kCR) {
        // Past the right edge the rest of the line is skipped, but p must still reach its end for
        // the next row to start correctly.
        if (col >= right) {
          p = LineEnd(p);
          break;
        }
        uint8_t attr = p >= sel_start_ && p < sel_end_ ? selected : normal;
        uint8_t ch = At(p);
        int next = ch == kTab ? (col | 7) + 1 : col + 1;
        // A tab may be cut by either edge: one at column 6 covers 6 and 7, and with delta_.x 7
        // only its second half is drawn.
        for (int c = col; c < next; ++c)
          if (c >= delta_.x && c < right) b[c - delta_.x] = Cell{ch == kTab ? uint8_t(' ') : ch, attr};
        col = next;
        ++p;
      }
      // The rest of the row shows whether the line break is selected.
      if (p < len && p >= sel_start_ && p < sel_end_)
        b.MoveChar(std::max(0, col - delta_.x), 0, selected, size_.x - std::max(0, col - delta_.x));
      p = NextChar(p);
    }
    WriteBuf(0, y, size_.x, b);
  }
}

// ---------------------------------------------------------------------------------------------
// Events.

void Editor::HandleEvent(Event& event) {
  View::HandleEvent(event);
  // Noted before the event is handled: a cursor scrolled out of view beforehand is brought back to
  // the middle, one that was visible with the least scrolling.
  bool center = cur_pos_.y < delta_.y || cur_pos_.y >= delta_.y + size_.y;
  // Only the next key belongs to a prefix: a command or a click in between ends it. The
  // window's Esc (close, or cancel in a modal run) right after a prefix key only ends it.
  if (key_state_ != 0 && (event.what & (evMouseDown | evCommand)) != 0) {
    key_state_ = 0;
    if (event.what == evCommand && (event.message.command == cmClose || event.message.command == cmCancel)) {
      ClearEvent(event);
      return;
    }
  }
  switch (event.what) {
    case evMouseDown:
      HandleMouse(event);
      ClearEvent(event);
      Changed();
      return;
    case evKeyDown:
      HandleKey(event);
      break;
    case evCommand:
      if (!EditorHandles(event.message.command)) return;
      {
        uint16_t command = event.message.command;
        ClearEvent(event);
        uint8_t shift = TheProgram() != nullptr ? TheProgram()->GetBackend().ShiftState() : 0;
        if (DoCommand(command, (shift & kbShift) != 0 || selecting_) && modified_ &&
            !KeepsTrailingBlanks(command))
          RemoveTrailingBlanks();
      }
      break;
    case evBroadcast:
      if (event.message.command == cmScrollBarChanged && !updating_bars_ &&
          (event.message.info == h_scroll_bar_ || event.message.info == v_scroll_bar_)) {
        // A missing bar keeps the present offset. The cursor stays at its place in the text and
        // may leave the view.
        ScrollTo(h_scroll_bar_ != nullptr ? h_scroll_bar_->Value() : delta_.x,
                 v_scroll_bar_ != nullptr ? v_scroll_bar_->Value() : delta_.y);
        Changed();
      }
      return;
    default:
      return;
  }
  // The event was used up here. A command passed on to the owner or an unknown key does not scroll
  // back to the cursor.
  if (event.what == evNothing) {
    TrackCursor(center);
    Changed();
  }
}

void Editor::ExecuteCommand(uint16_t command) {
  // Going through HandleEvent gives the command the same treatment as one from a menu, with the
  // tidying of blanks, the scrolling and the redraw.
  Event e = Event::Command(command);
  HandleEvent(e);
}

void Editor::HandleKey(Event& event) {
  KeyCode key = KeypadWithShift(event.key.code, event.key.shift);
  // The state is taken and cleared before the lookup, so a prefix lasts for one key whether or not
  // that key is known.
  uint8_t state = key_state_;
  key_state_ = 0;
  uint16_t command = LookupKey(state, key);
  // A key the prefix state does not know is an ordinary key.
  if (command == 0 && state != 0) command = LookupKey(0, key);
  // A prefix key only sets the state for the next lookup, held in the low byte of its command.
  if (command > kPrefixCommand && command <= (kPrefixCommand | 4)) {
    key_state_ = static_cast<uint8_t>(command & 0xFF);
    ClearEvent(event);
    return;
  }
  if (command == 0) {
    uint8_t ch = KeyChar(key);
    // Control characters without a command stay in the event for other views.
    if (ch < 32) return;
    ClearEvent(event);
    if (IsValid()) TypeChar(ch);
    return;
  }
  if (!EditorHandles(command)) {
    // The file commands of the keys (save, save as, Ctrl+K X) go to the owner.
    event = Event::Command(command, this);
    return;
  }
  ClearEvent(event);
  bool extend = (event.key.shift & kbShift) != 0 || selecting_;
  if (DoCommand(command, extend) && modified_ && !KeepsTrailingBlanks(command)) RemoveTrailingBlanks();
}

void Editor::HandleMouse(Event& event) {
  SelectMode mode = kMove;
  uint8_t shift = TheProgram() != nullptr ? TheProgram()->GetBackend().ShiftState() : 0;
  if (shift & kbShift) mode = kExtend;
  // A double click selects by lines and takes precedence over Shift.
  if (event.mouse.double_click) mode = kDouble;
  bool double_click = event.mouse.double_click;
  do {
    Point m = MakeLocal(event.mouse.where);
    // Auto events come while the button is held without moving, so the view goes on scrolling by
    // one while the mouse stays outside it.
    if (event.what == evMouseAuto) {
      Point d = delta_;
      if (m.x < 0) --d.x;
      if (m.x >= size_.x) ++d.x;
      if (m.y < 0) --d.y;
      if (m.y >= size_.y) ++d.y;
      ScrollTo(d.x, d.y);
    }
    int line = std::max(0, std::min(delta_.y + std::max(0, std::min(m.y, size_.y - 1)), LineCount() - 1));
    int col = std::max(0, delta_.x + std::max(0, std::min(m.x, size_.x - 1)));
    // The walk starts at the first visible line, so it covers at most the height of the view.
    // ScrollTo above has already brought draw_ptr_ up to date.
    TextPos start = draw_ptr_;
    for (int l = draw_line_; l < line; ++l) start = NextLine(start);
    SetCurPtr(CharPtr(start, col), mode);
    // The first click sets the anchor; from then on dragging extends from it.
    if (mode == kMove) mode = kExtend;
    if (double_click) mode = kDouble;
    Changed();
  } while (MouseEvent(event, evMouseMove | evMouseAuto));
}

// Runs a command; false when it was a prefix or nothing to do with the text.
bool Editor::DoCommand(uint16_t command, bool extend) {
  if (!IsValid()) return false;
  // Moves come first because they alone use extend; the commands below work on the cursor and the
  // selection as they are.
  if (MoveCommand(command, extend)) return true;
  switch (command) {
    case cmNewLine: NewLine(auto_indent_); break;
    case cmBackSpace:
      HasSelection() ? DeleteSelect() : DeleteRange(PrevChar(cur_ptr_), cur_ptr_);
      break;
    case cmDelChar:
      HasSelection() ? DeleteSelect() : DeleteRange(cur_ptr_, NextChar(cur_ptr_));
      break;
    case cmDelWord: DeleteRange(cur_ptr_, NextWord(cur_ptr_)); break;
    case cmDelStart: DeleteRange(LineStart(cur_ptr_), cur_ptr_); break;
    case cmDelEnd: DeleteRange(cur_ptr_, LineEnd(cur_ptr_)); break;
    case cmDelLine: DeleteRange(LineStart(cur_ptr_), NextLine(cur_ptr_)); break;
    case cmInsMode: SetOverwrite(!overwrite_); break;
    case cmStartSelect:
      // A new selection starts at the cursor; the old one goes.
      SetCurPtr(cur_ptr_, kMove);
      selecting_ = true;
      break;
    case cmHideSelect:
      selecting_ = false;
      SetCurPtr(cur_ptr_, kMove);
      break;
    case cmCut: ClipCut(); break;
    case cmCopy: ClipCopy(); break;
    case cmPaste: ClipPaste(); break;
    case cmClear: DeleteSelect(); break;
    case cmUndo: Undo(); break;
    case cmFind: Find(); break;
    case cmReplace: Replace(); break;
    case cmSearchAgain: DoSearchReplace(); break;
    case cmCenterLine: CenterLine(); break;
    case cmIndentMode: SetAutoIndent(!auto_indent_); break;
    case cmInsertLine: {
      NewLine(auto_indent_);
      // The break was put in before the cursor's text, so going back to the end of the previous
      // line leaves the new line below the cursor.
      SetCurPtr(LineEnd(PrevLine(cur_ptr_)), kMove);
      break;
    }
    case cmJumpLine: JumpToLine(); break;
    case cmReformatDocument:
    case cmReformatParagraph: {
      // Text that is already formatted comes out as it was and stays unmodified.
      const std::string before = modified_ ? std::string() : Text();
      command == cmReformatDocument ? ReformatDocument() : static_cast<void>(ReformatParagraph());
      // An empty copy means the text was already modified, or had nothing in it, and the flag then
      // stays as the reformatting left it.
      if (!before.empty() && buffer_.Length() == before.size() && Text() == before) modified_ = false;
      break;
    }
    case cmRightMargin: RightMarginDialog(); break;
    case cmScrollDown: ScrollLines(1); break;
    case cmScrollUp: ScrollLines(-1); break;
    case cmSelectWord: SelectWord(); break;
    case cmTabSettings: TabSettingsDialog(); break;
    case cmTabKey: TabKey(); break;
    case cmWordWrap: ToggleWordWrap(); break;
    default:
      // The marker's index is the distance from the first command, so each group of kPlaceMarkers
      // commands must be numbered without gaps.
      if (command >= cmJumpMark0 && command < cmJumpMark0 + kPlaceMarkers) {
        JumpToMarker(command - cmJumpMark0);
      } else if (command >= cmSetMark0 && command < cmSetMark0 + kPlaceMarkers) {
        SetMarker(command - cmSetMark0);
      } else {
        return false;
      }
  }
  return true;
}

bool Editor::MoveCommand(uint16_t command, bool extend) {
  SelectMode mode = extend ? kExtend : kMove;
  // One line less than the view, so a line of the old page stays visible, and at least 1 for a
  // very low view.
  int page = std::max(1, size_.y - 1);
  switch (command) {
    case cmCharLeft: SetCurPtr(PrevChar(cur_ptr_), mode); break;
    case cmCharRight: SetCurPtr(NextChar(cur_ptr_), mode); break;
    case cmWordLeft: SetCurPtr(PrevWord(cur_ptr_), mode); break;
    case cmWordRight: SetCurPtr(NextWord(cur_ptr_), mode); break;
    case cmLineStart: SetCurPtr(LineStart(cur_ptr_), mode); break;
    case cmLineEnd: SetCurPtr(LineEnd(cur_ptr_), mode); break;
    case cmLineUp: SetCurPtr(LineMove(cur_ptr_, -1), mode); break;
    case cmLineDown: SetCurPtr(LineMove(cur_ptr_, 1), mode); break;
    case cmPageUp:
      // The view scrolls by the same amount as the cursor moves, so the cursor keeps its row
      // unless the start of the text is reached.
      ScrollTo(delta_.x, delta_.y - page);
      SetCurPtr(LineMove(cur_ptr_, -page), mode);
      break;
    case cmPageDown:
      ScrollTo(delta_.x, delta_.y + page);
      SetCurPtr(LineMove(cur_ptr_, page), mode);
      break;
    case cmTextStart: SetCurPtr(0, mode); break;
    case cmTextEnd: SetCurPtr(TextLength(), mode); break;
    case cmTopOfWindow: SetCurPtr(LineMove(cur_ptr_, delta_.y - cur_pos_.y), mode); break;
    case cmBottomOfWindow:
      SetCurPtr(LineMove(cur_ptr_, delta_.y + size_.y - 1 - cur_pos_.y), mode);
      break;
    default: return false;
  }
  return true;
}

void Editor::ScrollLines(int count) {
  ScrollTo(delta_.x, delta_.y + count);
  // The cursor is pulled along only when its line leaves the view; with kMove this also drops a
  // selection.
  if (cur_pos_.y < delta_.y) SetCurPtr(LineMove(cur_ptr_, delta_.y - cur_pos_.y), kMove);
  if (cur_pos_.y >= delta_.y + size_.y) SetCurPtr(LineMove(cur_ptr_, delta_.y + size_.y - 1 - cur_pos_.y), kMove);
}

void Editor::SelectWord() {
  TextPos end = LineEnd(cur_ptr_);
  if (cur_ptr_ >= end || At(cur_ptr_) <= ' ') return;
  TextPos p = cur_ptr_;
  while (p < end && At(p) > ' ') ++p;
  // Takes in the one character after the word unless the line ends there: in "foo bar" from 0, p
  // goes from 3 to 4 and "foo " is copied. The selection starts at the cursor, even in the middle
  // of a word.
  p = std::min(p + 1, end);
  SetCurPtr(cur_ptr_, kMove);
  sel_end_ = p;
  ClipCopy();
}

void Editor::JumpToMarker(int index) {
  // 0 is an unset marker, one never placed or one whose character was deleted, and the jump then
  // does nothing.
  if (this == clipboard || markers_[index] == 0) return;
  SetCurPtr(std::min(markers_[index], TextLength()), kMove);
}

void Editor::SetMarker(int index) {
  if (this == clipboard) return;
  markers_[index] = cur_ptr_;
}

}  // namespace editor
