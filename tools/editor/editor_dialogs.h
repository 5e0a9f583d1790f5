// The editor's dialog function: every message and dialog the editor shows goes through one call
// with a number (the numbers below). Dialogs edit the fields of a DialogRequest and return the
// command that ended them (cmOK / cmCancel); messages return the answer (cmOK, or cmYes, cmNo,
// cmCancel for questions). An editor may be given another function (tests, or a window that
// shows the save-as dialog itself); `StandardEditorDialog` does all but the save-as dialog, for
// which it returns cmCancel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/textui/geometry.h"

namespace editor {

enum EditorDialogNumber : int {
  edOutOfMemory = 0,
  edReadError = 1,
  edWriteError = 2,
  edCreateError = 3,
  edSaveModify = 4,
  edSaveUntitled = 5,
  edSaveAs = 6,
  edFind = 7,
  edSearchFailed = 8,
  edReplace = 9,
  edReplacePrompt = 10,
  edJumpTo = 11,
  edPasteNotPossible = 12,
  edReformatDocument = 13,
  edReformNotPossible = 15,
  edReplaceNotPossible = 16,
  edRightMargin = 17,
  edTabSettings = 18,
  edWrapNotPossible = 19,
};

// What a dialog shows and gives back; each dialog uses its own fields.
struct DialogRequest {
  std::string file_name;       // %s of messages 1-4; save as: the name chosen
  std::string find_text;       // Find, Replace
  std::string replace_text;    // Replace
  uint16_t options = 0;        // Find, Replace: search option bits
  std::string jump_text;       // Jump To: up to 4 characters
  std::string margin_text;     // Right Margin: up to 3 characters
  std::string tab_ruler;       // Tab Settings: up to 74 characters
  int reformat_from = 0;       // Reformat Document: 0 current line, 1 entire document
  textui::Point cursor;        // Replace this occurence?: the cursor on the screen
};

using EditorDialogFunction = std::function<uint16_t(int number, DialogRequest& request)>;

uint16_t StandardEditorDialog(int number, DialogRequest& request);

// The text of a numbered message box, with %s filled in; empty for a dialog number.
std::string EditorMessageText(int number, const std::string& file_name);

// Where "Replace this occurence?" goes (desktop coordinates): 40 x 7, centred across the
// desktop, top on row 1, moved down to end 2 rows above the desktop's bottom when the cursor
// row (screen) would be hidden by it.
textui::Rect ReplacePromptBounds(textui::Rect desktop_screen_bounds, textui::Point cursor);

}  // namespace editor
