/*
 * Drives the real dialogs with scripted keys on a headless screen and checks the command returned,
 * the request fields and the text drawn. Keys are queued first, then Run opens the dialog, which
 * consumes them. When they run out while it is still open, the idle hook saves the screen and
 * cancels, so a test that inspects the screen leaves out the closing key. Message texts and the
 * prompt's position are checked by direct calls.
 */
#include "tools/editor/editor_dialogs.h"

#include <gtest/gtest.h>

#include "platform/textui/commands.h"
#include "platform/textui/test_app.h"
#include "tools/editor/search_settings.h"

namespace editor {
namespace {

using namespace textui;

class EditorDialogsTest : public ::testing::Test {
 protected:
  // Runs a dialog over the scripted keys; the screen as it was when the keys ran out is kept.
  uint16_t Run(int number, DialogRequest& r) {
    // The pushed cmCancel ends a dialog that no key has closed; without it the modal loop would
    // wait for input forever.
    backend_.SetIdleHook([&] {
      shown_ = backend_.Screen();
      backend_.PushEvent(Event::Command(cmCancel));
    });
    return StandardEditorDialog(number, r);
  }
  std::string Row(int y) const { return shown_.Text(y); }

  // Must be declared before app_, which is built on it and has to be destroyed first.
  HeadlessBackend backend_;
  TestApp app_{backend_};
  ScreenBuffer shown_{80, 25};
};

TEST_F(EditorDialogsTest, RightMarginShowsAndReturnsTheSetting) {
  DialogRequest r;
  r.margin_text = "76";
  // Typing replaces the "76" rather than adding to it, as the text is selected when the line gets
  // the focus.
  backend_.PushText("40");
  backend_.PushKey(kbEnter);
  EXPECT_EQ(Run(edRightMargin, r), cmOK);
  EXPECT_EQ(r.margin_text, "40");
  // Three characters at most.
  backend_.PushText("1234");
  backend_.PushKey(kbEnter);
  EXPECT_EQ(Run(edRightMargin, r), cmOK);
  EXPECT_EQ(r.margin_text, "123");
  // Cancel keeps the request as it was.
  r.margin_text = "76";
  backend_.PushText("99");
  EXPECT_EQ(Run(edRightMargin, r), cmCancel);
  EXPECT_EQ(r.margin_text, "76");
  bool shown = false;
  // Searches all rows, so the check does not depend on where the dialog is centred.
  for (int y = 0; y < 25; ++y) shown = shown || Row(y).find("Setting: 99") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(EditorDialogsTest, FindEditsTextAndOptionBits) {
  DialogRequest r;
  // Sets two bits the Find dialog has no box for, to show that they come back unchanged.
  r.options = efPromptOnReplace | efBackupFiles;
  backend_.PushText("needle");
  backend_.PushKey(kbAltW);   // whole words only
  backend_.PushKey(kbEnter);
  EXPECT_EQ(Run(edFind, r), cmOK);
  EXPECT_EQ(r.find_text, "needle");
  EXPECT_EQ(r.options, efPromptOnReplace | efBackupFiles | efWholeWordsOnly);
}

TEST_F(EditorDialogsTest, ReplaceAndReformatDialogs) {
  DialogRequest r;
  backend_.PushText("old");
  // Alt+N moves to the new text, Alt+R ticks the last box; both are the marked letters of the
  // titles.
  backend_.PushKey(kbAltN);
  backend_.PushText("new");
  backend_.PushKey(kbAltR);
  backend_.PushKey(kbEnter);
  EXPECT_EQ(Run(edReplace, r), cmOK);
  EXPECT_EQ(r.find_text, "old");
  EXPECT_EQ(r.replace_text, "new");
  EXPECT_EQ(r.options, efReplaceAll);
  // Starts on "Current Line", as reformat_from is 0, and moves down one button.
  backend_.PushKey(kbDown);
  backend_.PushKey(kbEnter);
  EXPECT_EQ(Run(edReformatDocument, r), cmOK);
  EXPECT_EQ(r.reformat_from, 1);
}

TEST_F(EditorDialogsTest, TabSettingsShowsTheRulerUnderItsScale) {
  DialogRequest r;
  r.tab_ruler = "    x    x";
  // No keys are queued, so the screen is taken as first drawn and the dialog cancelled.
  Run(edTabSettings, r);
  int top = -1;
  for (int y = 0; y < 25 && top < 0; ++y)
    if (Row(y).find("Tab Settings") != std::string::npos) top = y;
  ASSERT_GE(top, 0);
  // The dialog is as wide as the screen, so its columns are screen columns; rows are counted from
  // the title.
  EXPECT_EQ(Row(top + 1).substr(11, 2), "10");
  EXPECT_EQ(Row(top + 1).substr(71, 2), "70");
  EXPECT_EQ(Row(top + 2).substr(2, 12), " ....|....|.");
  EXPECT_EQ(Row(top + 3).substr(3, 11), "    x    x ");
}

TEST_F(EditorDialogsTest, MessageTexts) {
  // Includes 14, which the enumeration skips, and a dialog number, whose text is empty.
  struct Case { int number; const char* text; };
  const Case cases[] = {
      {edOutOfMemory, "Not enough memory for this operation."},
      {edReadError, "Error reading file A.TXT."},
      {edSaveModify, "A.TXT has been modified. Save?"},
      {edSaveUntitled, "Save untitled file?"},
      {edReplacePrompt, "Replace this occurence?"},
      {edWrapNotPossible,
       "\x03WORDWRAP ON:  Wordwrap not possible\r in current margins with continuous\r line."},
      {14, "\x03Unknown dialog requested!"},
      {edFind, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorMessageText(c.number, "A.TXT"), c.text) << c.number;
  // An error box has OK; a question Yes, No and Cancel.
  DialogRequest r;
  r.file_name = "A.TXT";
  backend_.PushKey(kbEnter);
  EXPECT_EQ(Run(edSearchFailed, r), cmOK);
  // A plain letter answers the question, without Alt.
  backend_.PushKey(CharCode('n'));
  EXPECT_EQ(Run(edSaveModify, r), cmNo);
}

TEST_F(EditorDialogsTest, ReplacePromptStaysClearOfTheCursor) {
  // Desktop rows 1..23 on the screen (23 rows).
  const Rect desktop(0, 1, 80, 24);
  // Rows 11 and 10 are the two sides of the limit at which the box moves.
  struct Case { int cursor_row; Rect box; };
  const Case cases[] = {
      {20, Rect(20, 1, 60, 8)},    // well below the box: it stays at the top
      {11, Rect(20, 1, 60, 8)},
      {10, Rect(20, 14, 60, 21)},  // the box ends on screen row 9: moved down
      {2, Rect(20, 14, 60, 21)},
  };
  for (const Case& c : cases) {
    Rect b = ReplacePromptBounds(desktop, {5, c.cursor_row});
    EXPECT_EQ(b.a, c.box.a) << c.cursor_row;
    EXPECT_EQ(b.b, c.box.b) << c.cursor_row;
  }
}

}  // namespace
}  // namespace editor
