// The text editor view: a gap-buffer text of CR LF lines with a cursor, a selection, one level
// of undo, place markers that follow the text, WordStar-style keys with four prefix states,
// find and replace, jump to line, word wrap at a right margin, paragraph and document
// reformatting, centring and a tab ruler. It shows its text from a scroll offset and keeps an
// optional pair of scroll bars and an indicator (line:column and the I/M/W marks) in step.
//
// Usage (a window holding the editor):
//   auto* h = window->StandardScrollBar(false);  auto* v = window->StandardScrollBar(true);
//   auto* ind = window->Insert(std::make_unique<editor::Indicator>(Rect(2, hgt - 1, 16, hgt)));
//   auto* ed = window->Insert(std::make_unique<editor::Editor>(r, h, v, ind, buffer_size));
//   if (!ed->IsValid()) ...;                  // message 0 was shown; the buffer is empty
//   editor::Editor::clipboard = clip;         // a hidden Editor owned by the window
// The scroll bars and the indicator must outlive the editor (they are its siblings in the window).
// Every message and dialog goes through `dialog` (StandardEditorDialog by default).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/textui/view.h"
#include "tools/editor/editor_dialogs.h"
#include "tools/editor/gap_buffer.h"

namespace textui {
class ScrollBar;
}

namespace editor {

class Indicator;

inline constexpr int kMaxLineLength = 256;     // the horizontal scroll limit
inline constexpr int kMaxRulerLength = 74;
inline constexpr int kPlaceMarkers = 10;
inline constexpr TextPos kMaxTextLength = 65520;  // no insertion grows the text beyond this

class Editor : public textui::View {
 public:
  // `buffer_size` is at most kMaxBufferSize; 0, or an allocation that fails, shows message 0
  // and gives an editor without a buffer (IsValid() false).
  Editor(const textui::Rect& bounds, textui::ScrollBar* h_scroll_bar,
         textui::ScrollBar* v_scroll_bar, Indicator* indicator, TextPos buffer_size);
  ~Editor() override;

  // The clipboard editor of all editors (not owned; null when there is none). Cut and copy
  // replace its text with the selection; paste inserts its selected text.
  static Editor* clipboard;

  void Draw() override;
  void HandleEvent(textui::Event& event) override;
  void SetState(uint16_t state, bool enable) override;
  void ChangeBounds(const textui::Rect& bounds) override;
  textui::Palette GetPalette() const override { return "\x06\x07"; }
  // False for cmValid when the buffer could not be allocated.
  bool Valid(uint16_t command) override;

  // The text. Load replaces it (cursor at the start, not modified, no undo, markers unset);
  // false when it does not fit into the buffer (the text is then empty). The two parts are the
  // text before and after the gap, to be written one after the other.
  bool IsValid() const { return buffer_.Size() > 0; }
  TextPos BufferSize() const { return buffer_.Size(); }
  TextPos TextLength() const { return buffer_.Length(); }
  std::string Text() const { return buffer_.Text(); }
  std::string_view TextBeforeGap() const { return buffer_.Before(); }
  std::string_view TextAfterGap() const { return buffer_.After(); }
  bool LoadText(std::string_view text);
  bool Modified() const { return modified_; }
  void SetModified(bool modified);

  // Editing as the commands do it: InsertText replaces the selection by `text` (selected
  // afterwards when `select_text`); it shows message 0 and changes nothing when the text and
  // the undo text would not fit. InsertFrom inserts another editor's selection.
  bool InsertText(std::string_view text, bool select_text);
  bool InsertFrom(const Editor& source);
  // Selects [start, end) with the cursor at the end (or at the start), and scrolls to it.
  void SetSelect(TextPos start, TextPos end, bool cursor_at_start = false);
  void SetCursorPos(TextPos pos) { SetSelect(pos, pos); }
  TextPos CursorPos() const { return cur_ptr_; }
  TextPos SelStart() const { return sel_start_; }
  TextPos SelEnd() const { return sel_end_; }
  bool HasSelection() const { return sel_start_ != sel_end_; }
  std::string Selection() const { return buffer_.Slice(sel_start_, sel_end_); }
  // Cursor column (tabs expanded) and line, 0-based.
  int CursorColumn() const { return cur_pos_.x; }
  int CursorLine() const { return cur_pos_.y; }
  int LineCount() const { return static_cast<int>(buffer_.BreakCount()) + 1; }
  textui::Point ScrollOffset() const { return delta_; }
  // 0 when unset.
  TextPos PlaceMarker(int index) const { return markers_[index]; }
  bool HasUndo() const { return ins_count_ > 0 || buffer_.UndoLength() > 0; }
  uint8_t PrefixState() const { return key_state_; }
  // Ends a pending prefix (a key that went to another view meanwhile).
  void CancelPrefix() { key_state_ = 0; }

  // Settings.
  bool AutoIndent() const { return auto_indent_; }
  void SetAutoIndent(bool on);
  bool Overwrite() const { return overwrite_; }
  void SetOverwrite(bool on);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool on);
  int RightMargin() const { return right_margin_; }
  // 10..256; other values are ignored (false).
  bool SetRightMargin(int margin);
  const std::string& TabRuler() const { return tab_ruler_; }
  void SetTabRuler(std::string ruler);

  // Runs one editor command (the numbers of editor_commands.h) as its key would.
  void ExecuteCommand(uint16_t command);

  EditorDialogFunction dialog = StandardEditorDialog;
  std::string file_name;     // %s of the file messages
  bool undo_allowed = true;  // false for the clipboard
  // The text last typed in the Jump To dialog.
  std::string jump_text;

 private:
  // Positions in the text.
  uint8_t At(TextPos p) const { return buffer_.At(p); }
  TextPos LineStart(TextPos p) const;
  TextPos LineEnd(TextPos p) const;
  TextPos NextLine(TextPos p) const;
  TextPos PrevLine(TextPos p) const;
  TextPos NextChar(TextPos p) const;
  TextPos PrevChar(TextPos p) const;
  TextPos NextWord(TextPos p) const;
  TextPos PrevWord(TextPos p) const;
  int CharPos(TextPos from, TextPos to) const;
  TextPos CharPtr(TextPos line_start, int column) const;
  TextPos LineMove(TextPos p, int count) const;
  int LineLength(TextPos p) const { return static_cast<int>(LineEnd(p) - LineStart(p)); }
  int ColumnOf(TextPos p) const { return CharPos(LineStart(p), p); }

  // Cursor and selection.
  enum SelectMode { kMove, kExtend, kDouble };
  void SetCurPtr(TextPos p, SelectMode mode);
  void MoveGapTo(TextPos p);
  void TrackCursor(bool center);
  void ScrollTo(int x, int y);
  void UpdateDrawPtr();
  void Changed();
  void UpdateCommands();
  void UpdateIndicator();
  void UpdateScrollBars();

  // Changes of the text (all keep the markers, the paragraph end and the line counts).
  bool InsertAtCursor(std::string_view bytes);
  enum class Deletion { kByUser, kTidy };
  void DeleteRange(TextPos from, TextPos to, Deletion kind = Deletion::kByUser);
  void DeleteSelect();
  void MarkersInserted(TextPos at, TextPos count);
  void MarkersDeleted(TextPos from, TextPos to);
  void RemoveTrailingBlanks();
  void Undo();
  void NewLine(bool auto_indent);
  void TypeChar(uint8_t ch);
  bool ClipCopy();
  void ClipCut();
  void ClipPaste();

  // Keys, mouse and commands.
  void HandleKey(textui::Event& event);
  void HandleMouse(textui::Event& event);
  bool DoCommand(uint16_t command, bool extend);
  bool MoveCommand(uint16_t command, bool extend);
  void ScrollLines(int count);
  void SelectWord();
  void JumpToMarker(int index);
  void SetMarker(int index);

  // Search and jump (editor_search.cpp).
  void Find();
  void Replace();
  void DoSearchReplace();
  bool Search(const std::string& text, uint16_t options);
  void JumpToLine();

  // Word wrap, reformatting, centring and tabs (editor_format.cpp).
  enum class WrapResult { kWrapped, kNotWrapped, kContinuousLine };
  WrapResult WrapLine();
  bool ReformatParagraph();
  void ReformatDocument();
  void CenterLine();
  void TabKey();
  void RightMarginDialog();
  void TabSettingsDialog();
  void ToggleWordWrap();

  uint16_t Message(int number);

  GapBuffer buffer_;
  textui::ScrollBar* h_scroll_bar_;
  textui::ScrollBar* v_scroll_bar_;
  Indicator* indicator_;

  TextPos cur_ptr_ = 0;
  textui::Point cur_pos_;         // column, line
  TextPos sel_start_ = 0;
  TextPos sel_end_ = 0;
  textui::Point delta_;           // first column and line shown
  textui::Point limit_{kMaxLineLength, 1};
  int draw_line_ = 0;             // line of draw_ptr_
  TextPos draw_ptr_ = 0;          // start of the first line shown
  TextPos ins_count_ = 0;         // characters inserted since the cursor last moved
  bool modified_ = false;
  bool selecting_ = false;
  bool overwrite_ = false;
  bool auto_indent_ = false;
  bool word_wrap_ = false;
  int right_margin_ = 76;
  std::string tab_ruler_;
  TextPos paragraph_end_ = 0;
  uint8_t key_state_ = 0;
  std::array<TextPos, kPlaceMarkers> markers_{};
  TextPos wrap_mark_ = 0;         // the cursor's character while a line is wrapped
  bool draw_valid_ = true;        // draw_ptr_ still starts line draw_line_
  bool updating_bars_ = false;
  bool owns_commands_ = false;    // the enabled commands are this editor's (it has the focus)
};

}  // namespace editor
