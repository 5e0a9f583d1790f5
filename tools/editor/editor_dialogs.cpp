/*
 * Turns a dialog number and a DialogRequest into a modal box on the screen and gives back the
 * command that ended it. StandardEditorDialog is the entry: it picks a builder for the numbers
 * that edit fields, and a message box for the rest, whose wording comes from EditorMessageText. A
 * builder fills its controls from the request, runs the box, and copies the controls back when the
 * command is cmOK, so a cancelled dialog leaves the request untouched. The request is the sole
 * link between caller and dialog.
 */
#include "tools/editor/editor_dialogs.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/textui/button.h"
#include "platform/textui/cluster.h"
#include "platform/textui/commands.h"
#include "platform/textui/desktop.h"
#include "platform/textui/dialog.h"
#include "platform/textui/history.h"
#include "platform/textui/input_line.h"
#include "platform/textui/label.h"
#include "platform/textui/message_box.h"
#include "platform/textui/program.h"
#include "platform/textui/static_text.h"
#include "tools/editor/search_settings.h"

namespace editor {

using namespace textui;

namespace {

// History lists of the dialogs' input lines.
constexpr uint16_t kFindHistory = 10;
// The numbers must differ from one another, since an input line finds its earlier entries by its
// list number.
constexpr uint16_t kReplaceHistory = 11;
constexpr uint16_t kJumpHistory = 12;
constexpr uint16_t kMarginHistory = 13;
constexpr uint16_t kTabHistory = 14;

// The rectangle gives just the size; ofCentered makes its 0,0 origin irrelevant.
std::unique_ptr<Dialog> NewDialog(int width, int height, std::string title) {
  auto d = std::make_unique<Dialog>(Rect(0, 0, width, height), std::move(title));
  d->options_ |= ofCentered;
  return d;
}

// Adds an input line holding `text` and the history button tied to it. The dialog owns both, so
// the returned pointer is good only while `d` lives; callers read the text before they return.
InputLine* AddInput(Dialog& d, Rect r, int max_len, const std::string& text, uint16_t history,
                    Rect history_rect) {
  auto* line = d.Insert(std::make_unique<InputLine>(r, max_len));
  line->SetText(text);
  d.Insert(std::make_unique<History>(history_rect, line, history));
  return line;
}

// The first button is the default one, which lets Enter accept the dialog from an input line.
void AddButtons(Dialog& d, Rect ok, std::string ok_title, Rect cancel, std::string cancel_title) {
  d.Insert(std::make_unique<Button>(ok, std::move(ok_title), cmOK, bfDefault));
  d.Insert(std::make_unique<Button>(cancel, std::move(cancel_title), cmCancel));
}

// Edits the search text and two of the option bits; the replace options have no box here and must
// survive the dialog.
uint16_t FindDialog(DialogRequest& r) {
  auto d = NewDialog(38, 12, "Find");
  InputLine* text = AddInput(*d, Rect(3, 3, 32, 4), kSearchTextMax, r.find_text, kFindHistory, Rect(32, 3, 35, 4));
  d->Insert(std::make_unique<Label>(Rect(2, 2, 15, 3), "~T~ext to find", text));
  auto* boxes = d->Insert(std::make_unique<CheckBoxes>(
      Rect(3, 5, 35, 7), std::vector<std::string>{"~C~ase sensitive", "~W~hole words only"}));
  // The option bits go in unshifted, so the order of the box titles has to match the order of the
  // bits: first title, lowest bit.
  boxes->SetValue(r.options & (efCaseSensitive | efWholeWordsOnly));
  AddButtons(*d, Rect(14, 9, 24, 11), "O~K~", Rect(26, 9, 36, 11), "Cancel");
  text->Select();
  uint16_t c = RunBox(*d);
  if (c == cmOK) {
    r.find_text = text->Text();
    // Clears the two bits shown before merging the boxes, so that unticking works, and keeps the
    // others: efPromptOnReplace set before the dialog is still set after it.
    r.options = static_cast<uint16_t>((r.options & ~(efCaseSensitive | efWholeWordsOnly)) | boxes->Value());
  }
  return c;
}

uint16_t ReplaceDialog(DialogRequest& r) {
  auto d = NewDialog(40, 16, "Replace");
  // Uses the same history list as the Find dialog, so a text searched for in one is offered in the
  // other.
  InputLine* find = AddInput(*d, Rect(3, 3, 34, 4), kSearchTextMax, r.find_text, kFindHistory, Rect(34, 3, 37, 4));
  d->Insert(std::make_unique<Label>(Rect(2, 2, 15, 3), "~T~ext to find", find));
  InputLine* repl = AddInput(*d, Rect(3, 6, 34, 7), kSearchTextMax, r.replace_text, kReplaceHistory, Rect(34, 6, 37, 7));
  d->Insert(std::make_unique<Label>(Rect(2, 5, 12, 6), "~N~ew text", repl));
  // The bits this dialog owns, one per check box below; a new box needs its bit here as well, or
  // its old value would never be cleared.
  constexpr uint16_t kBits = efCaseSensitive | efWholeWordsOnly | efPromptOnReplace | efReplaceAll;
  auto* boxes = d->Insert(std::make_unique<CheckBoxes>(
      Rect(3, 8, 37, 12), std::vector<std::string>{"~C~ase sensitive", "~W~hole words only",
                                                   "~P~rompt on replace", "~R~eplace all"}));
  boxes->SetValue(r.options & kBits);
  AddButtons(*d, Rect(8, 13, 18, 15), "O~K~", Rect(22, 13, 32, 15), "Cancel");
  find->Select();
  uint16_t c = RunBox(*d);
  if (c == cmOK) {
    r.find_text = find->Text();
    r.replace_text = repl->Text();
    r.options = static_cast<uint16_t>((r.options & ~kBits) | boxes->Value());
  }
  return c;
}

// A small dialog of 26 x 8 asking for one short text after a static label.
struct LineDialog {
  const char* title;
  const char* label;
  Rect label_at;
  // The history button takes the three columns to the right of this, so they must be free within
  // the 26 columns of the dialog.
  Rect input_at;
  int max_len;
  uint16_t history;
  const char* ok_title;
};

// `text` is both the initial content and the result; it changes only on cmOK.
uint16_t RunLineDialog(const LineDialog& l, std::string& text) {
  auto d = NewDialog(26, 8, l.title);
  d->Insert(std::make_unique<StaticText>(l.label_at, l.label));
  // For Jump To the input ends at column 21, which puts the button at columns 21 to 23 of the same
  // row.
  Rect history_at(l.input_at.b.x, l.input_at.a.y, l.input_at.b.x + 3, l.input_at.b.y);
  InputLine* line = AddInput(*d, l.input_at, l.max_len, text, l.history, history_at);
  AddButtons(*d, Rect(2, 5, 12, 7), l.ok_title, Rect(14, 5, 24, 7), "~C~ancel");
  line->Select();
  uint16_t c = RunBox(*d);
  if (c == cmOK) text = line->Text();
  return c;
}

// The result stays text, as typed; making a line number of it is left to the caller.
uint16_t JumpDialog(DialogRequest& r) {
  return RunLineDialog({"Jump To", "Line Number:", Rect(3, 2, 15, 3), Rect(15, 2, 21, 3), 4, kJumpHistory, "~O~K"},
                       r.jump_text);
}

// Three characters are enough for the largest margin the editor accepts, 256.
uint16_t RightMarginDialog(DialogRequest& r) {
  return RunLineDialog({"Right Margin", "Setting:", Rect(5, 2, 13, 3), Rect(13, 2, 18, 3), 3, kMarginHistory, "OK"},
                       r.margin_text);
}

// Built by hand rather than with RunLineDialog, because the ruler needs the full 80 columns and
// its history button sits between the two buttons.
uint16_t TabSettingsDialog(DialogRequest& r) {
  auto d = NewDialog(80, 8, "Tab Settings");
  // Puts the last digit of each number over its mark: "10" covers columns 11 and 12, and the tenth
  // mark of the scale, which starts at column 2 with a blank, is at column 12.
  for (int n = 10; n <= 70; n += 10)
    d->Insert(std::make_unique<StaticText>(Rect(n + 1, 1, n + 3, 2), std::to_string(n)));
  d->Insert(std::make_unique<StaticText>(
      Rect(2, 2, 77, 3), " ....|....|....|....|....|....|....|....|....|....|....|....|....|....|...."));
  // The field is two columns wider than its 74 characters because the text is drawn one column in,
  // which lines ruler character 1 up with the first dot of the scale.
  auto* line = d->Insert(std::make_unique<InputLine>(Rect(2, 3, 78, 4), 74));
  // A longer ruler is cut to what the field can hold.
  line->SetText(r.tab_ruler.substr(0, 74));
  d->Insert(std::make_unique<History>(Rect(38, 5, 41, 6), line, kTabHistory));
  AddButtons(*d, Rect(27, 5, 37, 7), "~O~K", Rect(42, 5, 52, 7), "~C~ancel");
  line->Select();
  uint16_t c = RunBox(*d);
  if (c == cmOK) r.tab_ruler = line->Text();
  return c;
}

uint16_t ReformatDocumentDialog(DialogRequest& r) {
  auto d = NewDialog(32, 11, "Reformat Document");
  d->Insert(std::make_unique<StaticText>(Rect(2, 2, 30, 3), "Please select where to begin"));
  d->Insert(std::make_unique<StaticText>(Rect(3, 3, 29, 4), "reformatting the document:"));
  // The order of the titles is the meaning of reformat_from: button 0 is the current line, button
  // 1 the entire document.
  auto* where = d->Insert(std::make_unique<RadioButtons>(
      Rect(5, 5, 26, 7), std::vector<std::string>{"Current Line", "Entire Document"}));
  where->SetValue(static_cast<uint32_t>(r.reformat_from));
  AddButtons(*d, Rect(4, 8, 14, 10), "~O~K", Rect(17, 8, 27, 10), "~C~ancel");
  where->Select();
  uint16_t c = RunBox(*d);
  if (c == cmOK) r.reformat_from = static_cast<int>(where->Value());
  return c;
}

}  // namespace

// Numbers without a name in their text ignore `file_name`. A number outside the enumeration, such
// as 14, gets the default text instead of an empty one, so a wrong call shows up on the screen.
std::string EditorMessageText(int number, const std::string& file_name) {
  auto with_name = [&](const char* before, const char* after) { return before + file_name + after; };
  switch (number) {
    case edOutOfMemory: return "Not enough memory for this operation.";
    case edReadError: return with_name("Error reading file ", ".");
    case edWriteError: return with_name("Error writing file ", ".");
    case edCreateError: return with_name("Error creating file ", ".");
    case edSaveModify: return with_name("", " has been modified. Save?");
    case edSaveUntitled: return "Save untitled file?";
    case edSearchFailed: return "Search string not found.";
    case edReplacePrompt: return "Replace this occurence?";
    case edPasteNotPossible:
      return "\x03WORDWRAP ON:  Paste not possible\r in current margins when at end\r of line.";
    case edReformNotPossible:
      return "\x03Paragraph reformat not possible.\r while trying to wrap current line\r with current margins.";
    case edReplaceNotPossible:
      return "\x03WORDWRAP ON:  Replace not possible\r in current margins when at end of\r line.";
    case edWrapNotPossible:
      return "\x03WORDWRAP ON:  Wordwrap not possible\r in current margins with continuous\r line.";
    case edSaveAs: case edFind: case edReplace: case edJumpTo: case edReformatDocument:
    case edRightMargin: case edTabSettings:
      return {};
    default: return "\x03Unknown dialog requested!";
  }
}

// Mixes two coordinate systems: the cursor is in screen rows, the result is relative to the
// desktop, hence the desktop's top row added below. On a desktop of (0, 1, 80, 24) the box starts
// as (20, 1, 60, 8).
Rect ReplacePromptBounds(Rect desktop, Point cursor) {
  int width = desktop.b.x - desktop.a.x, height = desktop.b.y - desktop.a.y;
  Rect r(0, 1, 40, 8);
  r.Move((width - r.b.x) / 2, 0);
  // The row after the box's bottom edge, on the screen.
  int below = desktop.a.y + r.b.y + 1;
  // In that example `below` is 1 + 8 + 1 = 10, so a cursor on row 10 moves the box down by 23 - 8
  // - 2 = 13 rows to (20, 14, 60, 21), while one on row 11 leaves it at the top.
  if (cursor.y <= below) r.Move(0, height - r.b.y - 2);
  return r;
}

uint16_t StandardEditorDialog(int number, DialogRequest& request) {
  switch (number) {
    case edSaveAs: return cmCancel;  // the window holding the editor shows its file dialog
    case edFind: return FindDialog(request);
    case edReplace: return ReplaceDialog(request);
    case edJumpTo: return JumpDialog(request);
    case edReformatDocument: return ReformatDocumentDialog(request);
    case edRightMargin: return RightMarginDialog(request);
    case edTabSettings: return TabSettingsDialog(request);
    case edSaveModify: case edSaveUntitled:
      return MessageBox(EditorMessageText(number, request.file_name), mfInformation | mfYesNoCancel);
    case edReplacePrompt: {
      Program* p = Program::Instance();
      // Without a running program or a desktop, assumes an 80 x 25 screen with one row kept free
      // above and below the desktop.
      Rect desktop = p != nullptr && p->GetDesktop() != nullptr ? p->GetDesktop()->GetBounds() : Rect(0, 1, 80, 24);
      return MessageBoxRect(ReplacePromptBounds(desktop, request.cursor), EditorMessageText(number, {}),
                            mfInformation | mfYesNoCancel);
    }
    // Takes the plain errors and also unknown numbers; these boxes offer nothing but OK.
    default:
      return MessageBox(EditorMessageText(number, request.file_name), mfError | mfOKButton);
  }
}

}  // namespace editor
