/*
 * Edits one line of single-byte characters held in data_. The cursor cur_pos_ runs from 0 to the
 * text length, first_pos_ is the first character shown, and the selection is the half-open range
 * sel_start_ to sel_end_, empty when the end is not past the start. HandleEvent changes these
 * through MoveCursor and DeleteSelection, which neither scroll nor redraw, so AdjustFirst and then
 * DrawView must follow them.
 */
#include "platform/textui/input_line.h"

#include <algorithm>

namespace textui {

// A negative max_len becomes 0, which keeps the casts to size_t elsewhere from wrapping.
InputLine::InputLine(const Rect& bounds, int max_len) : View(bounds), max_len_(std::max(max_len, 0)) {
  options_ |= ofSelectable | ofFirstClick;
  state_ |= sfCursorVis;
  grow_mode_ = gfGrowHiX;
}

void InputLine::SetText(std::string text) {
  if (static_cast<int>(text.size()) > max_len_) text.resize(static_cast<size_t>(max_len_));
  data_ = std::move(text);
  cur_pos_ = static_cast<int>(data_.size());
  // An old scroll offset beyond the new cursor would make AdjustFirst stop at the cursor and leave
  // the whole text hidden on the left.
  first_pos_ = 0;
  SelectAll(GetState(sfFocused));
  AdjustFirst();
  DrawView();
}

// The cursor goes to the end even when enable is false. With the anchor at 0, Shift+Left after
// selecting "abcd" shrinks the selection from 0..4 to 0..3.
void InputLine::SelectAll(bool enable) {
  sel_start_ = 0;
  sel_end_ = enable ? static_cast<int>(data_.size()) : 0;
  cur_pos_ = static_cast<int>(data_.size());
  anchor_ = 0;
  AdjustFirst();
  DrawView();
}

void InputLine::SetState(uint16_t state, bool enable) {
  View::SetState(state, enable);
  if (state & sfFocused) {
    if (enable) SelectAll(true);
    else sel_start_ = sel_end_ = 0;
  }
}

// Scrolls just far enough to show the cursor; the first and last columns are kept for the arrows.
// With width 12, room is 10: cursor 15 and offset 0 give offset 6 and screen column 10.
void InputLine::AdjustFirst() {
  int room = std::max(size_.x - 2, 1);
  if (cur_pos_ < first_pos_) first_pos_ = cur_pos_;
  if (cur_pos_ - first_pos_ >= room) first_pos_ = cur_pos_ - room + 1;
  first_pos_ = std::max(first_pos_, 0);
  cursor_ = {cur_pos_ - first_pos_ + 1, 0};
}

void InputLine::Draw() {
  int w = size_.x;
  if (w <= 0) return;
  uint8_t color = GetColor(GetState(sfFocused) ? 2 : 1);
  DrawBuffer b(w);
  b.MoveChar(0, ' ', color, w);
  std::string shown = DisplayText();
  int room = std::max(w - 2, 0);
  // substr throws when the start lies past the end, hence the test.
  if (first_pos_ < static_cast<int>(shown.size()))
    b.MoveStr(1, std::string_view(shown).substr(first_pos_, room), color);
  if (GetState(sfFocused) && sel_end_ > sel_start_) {
    // Clips the selection to the visible part: selection 2..8 at offset 5 gives a = 0 and z = 3,
    // so columns 1 to 3 are coloured.
    int a = std::max(sel_start_ - first_pos_, 0), z = std::min(sel_end_ - first_pos_, room);
    for (int x = a; x < z; ++x) b.PutAttr(x + 1, GetColor(3));
  }
  if (first_pos_ > 0) b.MoveChar(0, 17, GetColor(4), 1);
  if (static_cast<int>(shown.size()) - first_pos_ > room) b.MoveChar(w - 1, 16, GetColor(4), 1);
  WriteLine(0, 0, w, size_.y, b);
}

// Does nothing without a selection, so typing can call it unconditionally.
void InputLine::DeleteSelection() {
  if (sel_end_ <= sel_start_) return;
  data_.erase(static_cast<size_t>(sel_start_), static_cast<size_t>(sel_end_ - sel_start_));
  cur_pos_ = sel_start_;
  sel_end_ = sel_start_;
}

void InputLine::MoveCursor(int to, bool extend) {
  to = std::clamp(to, 0, static_cast<int>(data_.size()));
  if (extend) {
    // Must come before cur_pos_ changes: a new selection is anchored at the old cursor. From 5,
    // two steps left give 4..5, then 3..5.
    if (sel_end_ <= sel_start_) anchor_ = cur_pos_;
    cur_pos_ = to;
    sel_start_ = std::min(anchor_, cur_pos_);
    sel_end_ = std::max(anchor_, cur_pos_);
  } else {
    cur_pos_ = to;
    sel_start_ = sel_end_ = 0;
  }
}

namespace {

// Only a space separates words; punctuation belongs to them.
bool IsWordChar(char c) { return c != ' '; }

// Skips spaces, then the word before them: in "foo bar" 7 goes to 4, and 4 to 0.
int WordLeft(const std::string& s, int pos) {
  while (pos > 0 && !IsWordChar(s[pos - 1])) --pos;
  while (pos > 0 && IsWordChar(s[pos - 1])) --pos;
  return pos;
}

// Skips the rest of the word, then the spaces, so it stops at the next word's start: in "foo bar"
// 0 goes to 4.
int WordRight(const std::string& s, int pos) {
  int n = static_cast<int>(s.size());
  while (pos < n && IsWordChar(s[pos])) ++pos;
  while (pos < n && !IsWordChar(s[pos])) ++pos;
  return pos;
}

}  // namespace

void InputLine::HandleEvent(Event& e) {
  View::HandleEvent(e);
  if (!GetState(sfSelected)) return;
  if (e.what == evMouseDown) {
    if (e.mouse.double_click) {
      SelectAll(true);
      ClearEvent(e);
      return;
    }
    // Column 0 is the arrow's, hence the -1: a click in column 3 at offset 4 gives position 6.
    // Clearing the selection here makes the drag below anchor at this point.
    MoveCursor(MakeLocal(e.mouse.where).x - 1 + first_pos_, false);
    AdjustFirst();
    DrawView();
    // Dragging selects; past either end the text scrolls along.
    Event t = e;
    while (MouseEvent(t, evMouseMove | evMouseAuto)) {
      int x = MakeLocal(t.mouse.where).x;
      // However far left the mouse is, each event moves just one character past the visible start.
      int to = x < 1 ? first_pos_ - 1 : x - 1 + first_pos_;
      MoveCursor(to, true);
      AdjustFirst();
      DrawView();
    }
    ClearEvent(e);
    return;
  }
  if (e.what != evKeyDown) return;
  bool extend = (e.key.shift & kbShift) != 0;
  int n = static_cast<int>(data_.size());
  switch (e.key.code) {
    case kbLeft: MoveCursor(cur_pos_ - 1, extend); break;
    case kbRight: MoveCursor(cur_pos_ + 1, extend); break;
    case kbCtrlLeft: MoveCursor(WordLeft(data_, cur_pos_), extend); break;
    case kbCtrlRight: MoveCursor(WordRight(data_, cur_pos_), extend); break;
    case kbHome: MoveCursor(0, extend); break;
    case kbEnd: MoveCursor(n, extend); break;
    case kbBack:
      if (sel_end_ > sel_start_) DeleteSelection();
      else if (cur_pos_ > 0) data_.erase(static_cast<size_t>(--cur_pos_), 1);
      break;
    case kbDel:
      if (sel_end_ > sel_start_) DeleteSelection();
      else if (cur_pos_ < n) data_.erase(static_cast<size_t>(cur_pos_), 1);
      break;
    case kbIns:
      overwrite_ = !overwrite_;
      SetState(sfCursorIns, overwrite_);
      break;
    case kbCtrlY:
      data_.clear();
      cur_pos_ = 0;
      sel_start_ = sel_end_ = 0;
      break;
    default: {
      uint8_t c = KeyChar(e.key.code);
      // Returns without clearing the event, so keys that type nothing here stay available to
      // others. Alt together with Ctrl still types.
      if (c < ' ' || (e.key.shift & (kbCtrlShift | kbAltShift)) == kbAltShift) return;
      // Deleting first makes room, so a full line still accepts a character that replaces a
      // selection. Overwriting needs no length check, and a character that finds no room is
      // dropped with its event cleared.
      DeleteSelection();
      if (overwrite_ && cur_pos_ < static_cast<int>(data_.size())) {
        data_[static_cast<size_t>(cur_pos_++)] = static_cast<char>(c);
      } else if (static_cast<int>(data_.size()) < max_len_) {
        data_.insert(static_cast<size_t>(cur_pos_++), 1, static_cast<char>(c));
      }
      sel_start_ = sel_end_ = 0;
      break;
    }
  }
  AdjustFirst();
  DrawView();
  ClearEvent(e);
}

}  // namespace textui
