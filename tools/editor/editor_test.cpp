#include "tools/editor/editor.h"

#include <gtest/gtest.h>

#include "platform/textui/scroll_bar.h"
#include "tools/editor/editor_test_fixture.h"
#include "tools/editor/search_settings.h"

namespace editor {
namespace {

using namespace textui;

class EditorTest : public ::testing::Test {
 protected:
  EditorHarness h;
  Editor& ed = *h.ed;
};

TEST_F(EditorTest, PrefixKeysFoldControlAndLowerCase) {
  struct Case { std::vector<KeyCode> keys; int dialog; };
  const Case cases[] = {
      {{kbCtrlQ, CharCode('f')}, edFind},
      {{kbCtrlQ, kbCtrlF}, edFind},
      {{kbCtrlQ, CharCode('A')}, edReplace},
      {{kbCtrlJ, CharCode('l')}, edJumpTo},
      {{kbCtrlO, kbCtrlR}, edRightMargin},
      {{kbCtrlO, CharCode('i')}, edTabSettings},
  };
  for (const Case& c : cases) {
    h.asked.clear();
    for (KeyCode k : c.keys) h.Key(k);
    EXPECT_EQ(h.asked, std::vector<int>{c.dialog}) << std::hex << c.keys[1];
    EXPECT_EQ(ed.PrefixState(), 0);
  }
  // A key the prefix state does not know ends it and acts as without the prefix.
  h.Keys({kbCtrlQ, CharCode('z'), CharCode('z')});
  EXPECT_EQ(h.Lines(), "zz");
  h.Keys({kbCtrlO, kbLeft});
  EXPECT_EQ(ed.CursorColumn(), 1);
  h.Keys({kbCtrlK, kbCtrlS});    // Ctrl+K Ctrl+S is Ctrl+K S (save), not Ctrl+S
  EXPECT_EQ(ed.CursorColumn(), 1);
  EXPECT_EQ(h.asked, std::vector<int>{edTabSettings});
}

TEST_F(EditorTest, KeysOfTheOwnerTravelOnAsCommands) {
  Event e = Event::Key(kbCtrlK);
  ed.HandleEvent(e);
  e = Event::Key(CharCode('d'));
  ed.HandleEvent(e);
  EXPECT_EQ(e.what, evCommand);
  EXPECT_EQ(e.message.command, cmSave);
}

TEST_F(EditorTest, PlaceMarkersFollowTheTextAndGoWithIt) {
  h.Type("hello world");
  h.Keys({kbHome, kbCtrlRight});          // on "world"
  h.Keys({kbCtrlK, CharCode('5')});
  EXPECT_EQ(ed.PlaceMarker(5), 6u);
  h.Keys({kbHome});
  h.Type(">> ");                           // typed before it: it moves along
  EXPECT_EQ(ed.PlaceMarker(5), 9u);
  h.Keys({kbCtrlPgDn, kbCtrlQ, CharCode('5')});
  EXPECT_EQ(ed.CursorPos(), 9u);
  // A deletion around the marked place unsets it; Ctrl+Q 5 then does nothing.
  h.Keys({kbHome});
  for (int i = 0; i < 7; ++i) h.Key(kbRight, kbLeftShift);
  EXPECT_EQ(ed.Selection(), ">> hell");
  h.Key(kbDel);
  h.Keys({kbHome});
  for (int i = 0; i < 3; ++i) h.Key(kbRight, kbLeftShift);
  h.Key(kbDel);
  EXPECT_EQ(h.Lines(), "orld");
  EXPECT_EQ(ed.PlaceMarker(5), 0u);
  h.Keys({kbCtrlPgDn, kbCtrlQ, CharCode('5')});
  EXPECT_EQ(ed.CursorPos(), 4u);
  // Deleting "bbb|" (Ctrl+Y on the middle line): a marker on one of its characters goes, one
  // on the next line moves back with it.
  for (int right : {0, 3}) {
    ASSERT_TRUE(ed.LoadText("aaa\r\nbbb\r\nccc"));
    h.Keys({kbDown, kbHome});
    for (int i = 0; i < right; ++i) h.Key(kbRight);
    h.Keys({kbCtrlK, CharCode('1'), kbDown, kbHome, kbCtrlK, CharCode('2'), kbUp, kbCtrlY});
    EXPECT_EQ(h.Lines(), "aaa|ccc");
    EXPECT_EQ(ed.PlaceMarker(1), 0u) << right;
    EXPECT_EQ(ed.PlaceMarker(2), 5u) << right;
  }
}

TEST_F(EditorTest, UndoTakesBackWhatWasTypedUntilTheCursorMoves) {
  h.Type("first ");
  h.Type("word");
  h.Key(kbCtrlU);
  EXPECT_EQ(h.Lines(), "");
  EXPECT_FALSE(ed.HasUndo());

  h.Type("word");
  h.Key(kbLeft);
  h.Key(kbCtrlU);
  EXPECT_EQ(h.Lines(), "word");

  // Deleted characters come back, selected; typed-then-erased ones are simply gone.
  h.Keys({kbHome, kbDel, kbDel});
  EXPECT_EQ(h.Lines(), "rd");
  h.Key(kbCtrlU);
  EXPECT_EQ(h.Lines(), "word");
  EXPECT_EQ(ed.Selection(), "wo");
  h.Keys({kbEnd});
  h.Type("ab");
  h.Keys({kbBack, kbBack, kbBack});
  EXPECT_EQ(h.Lines(), "wor");
  h.Key(kbCtrlU);
  EXPECT_EQ(h.Lines(), "word");
}

TEST_F(EditorTest, BlanksAtTheEndOfTheCursorLineGoAfterAChange) {
  ASSERT_TRUE(ed.LoadText("abc   \r\nxyz  q"));
  h.Key(kbDown);                          // not modified: the blanks stay
  EXPECT_EQ(h.Lines(), "abc   |xyz  q");
  h.Key(kbEnd);
  h.Key(kbBack);                          // backspace keeps them
  EXPECT_EQ(h.Lines(), "abc   |xyz  ");
  h.Type(" ");                            // typing keeps them
  EXPECT_EQ(h.Lines(), "abc   |xyz   ");
  h.Key(kbUp);                            // both lines touched by moving commands
  EXPECT_EQ(h.Lines(), "abc|xyz   ");
  EXPECT_EQ(ed.CursorColumn(), 3);        // it was in the blanks: now at the line end
  h.Key(kbDown);
  EXPECT_EQ(h.Lines(), "abc|xyz");
}

// The blanks the editor removes by itself take the selection, the undo record and the
// markers along with the text, as a deletion by the user does.
TEST_F(EditorTest, RemovedTrailingBlanksTakeSelectionUndoAndMarkersAlong) {
  auto find = [&](const char* text) {
    h.answer = [text](int n, DialogRequest& r) {
      if (n == edFind) r.find_text = text;
      return cmOK;
    };
    h.Keys({kbCtrlQ, CharCode('f')});
    h.answer = nullptr;
  };
  // Shift+Down three times from the text start selects the three lines.
  ASSERT_TRUE(ed.LoadText("line one  \r\nline two  \r\nline three  \r\nline four"));
  ed.SetModified(true);
  h.Keys({kbCtrlQ, CharCode('r')});
  for (int i = 0; i < 3; ++i) h.Key(kbDown, kbLeftShift);
  EXPECT_EQ(ed.Selection(), "line one\r\nline two\r\nline three\r\n");
  h.Key(kbShiftDel);
  EXPECT_EQ(h.Lines(), "line four");
  EXPECT_EQ(h.clip->Text(), "line one\r\nline two\r\nline three\r\n");

  // A match found in a modified text stays selected; Ctrl+K K copies it.
  ASSERT_TRUE(ed.LoadText("one two  \r\nthree"));
  ed.SetModified(true);
  find("two");
  EXPECT_EQ(h.Lines(), "one two|three");
  EXPECT_EQ(ed.Selection(), "two");
  h.Keys({kbCtrlK, CharCode('k')});
  EXPECT_EQ(h.clip->Text(), "two");

  // Overwrite at the text start replaces what is there.
  ASSERT_TRUE(ed.LoadText("line one  "));
  ed.SetModified(true);
  h.Keys({kbCtrlQ, CharCode('r'), kbIns});
  h.Type("AB");
  EXPECT_EQ(h.Lines(), "ABne one");
  h.Key(kbIns);

  // Del on a line that ends in blanks can be taken back; a marker after them moves back with
  // its character, and forward again with the undo.
  ASSERT_TRUE(ed.LoadText("abc  \r\nxyz"));
  h.Keys({kbDown, kbRight, kbCtrlK, CharCode('1'), kbUp, kbHome});
  EXPECT_EQ(ed.PlaceMarker(1), 8u);
  h.Key(kbDel);
  EXPECT_EQ(h.Lines(), "bc|xyz");
  EXPECT_EQ(ed.PlaceMarker(1), 5u);
  EXPECT_TRUE(ed.HasUndo());
  h.Key(kbCtrlU);
  EXPECT_EQ(h.Lines(), "abc|xyz");
  EXPECT_EQ(ed.Selection(), "a");
  EXPECT_EQ(ed.PlaceMarker(1), 6u);
  // Text typed before the blanks stays the undo record when they go.
  ASSERT_TRUE(ed.LoadText("end  "));
  h.Key(kbEnd);
  h.Keys({kbLeft, kbLeft});
  ed.SetModified(true);
  ASSERT_TRUE(ed.InsertText("s", false));
  h.Keys({kbCtrlK, CharCode('h')});
  EXPECT_EQ(h.Lines(), "ends");
  h.Key(kbCtrlU);
  EXPECT_EQ(h.Lines(), "end");
}

// Ctrl+K B starts a new selection at the cursor, whatever was selected before.
TEST_F(EditorTest, CtrlKBStartsANewSelection) {
  ASSERT_TRUE(ed.LoadText("one two three"));
  h.answer = [](int n, DialogRequest& r) {
    if (n == edFind) r.find_text = "two";
    return cmOK;
  };
  h.Keys({kbCtrlQ, CharCode('f')});
  ASSERT_EQ(ed.Selection(), "two");
  h.Keys({kbCtrlK, CharCode('b'), kbRight, kbRight, kbCtrlK, CharCode('k')});
  EXPECT_EQ(h.clip->Text(), " t");
  // The copy ends the selecting: the cursor moves on alone.
  h.Key(kbRight);
  EXPECT_FALSE(ed.HasSelection());
}

// After a prefix key, the window's Esc (close, or cancel in a modal run) only ends the prefix;
// any other command or a click ends it too and goes on as usual.
TEST_F(EditorTest, APrefixEndsAtTheNextCommandAndEscOnlyEndsIt) {
  for (uint16_t esc : {cmClose, cmCancel}) {
    h.Key(kbCtrlQ);
    ASSERT_EQ(ed.PrefixState(), 1);
    Event e = Event::Command(esc);
    h.window->HandleEvent(e);
    EXPECT_EQ(e.what, evNothing) << esc;
    EXPECT_EQ(ed.PrefixState(), 0);
    EXPECT_EQ(h.app.GetDesktop()->Current(), h.window) << "the window closed";
  }
  h.Type("r");
  EXPECT_EQ(h.Lines(), "r");
  h.Keys({kbCtrlK});
  h.Command(cmWordWrap);
  EXPECT_EQ(ed.PrefixState(), 0);
  EXPECT_TRUE(ed.WordWrap());
  h.Type("b");
  EXPECT_EQ(h.Lines(), "rb");
  h.Key(kbCtrlO);
  ed.SetState(sfFocused, false);
  ed.SetState(sfFocused, true);
  h.Type("c");
  EXPECT_EQ(h.Lines(), "rbc");
}

TEST_F(EditorTest, NewLineWithAutoIndent) {
  ASSERT_TRUE(ed.LoadText("  \tone  "));
  h.Keys({kbCtrlQ, CharCode('i')});
  EXPECT_TRUE(ed.AutoIndent());
  h.Keys({kbEnd, kbEnter});
  h.Type("two");
  EXPECT_EQ(h.Lines(), "  \tone|  \ttwo");
  // Ctrl+N splits the line and stays at the end of its first part.
  h.Keys({kbLeft, kbLeft, kbCtrlN});
  EXPECT_EQ(h.Lines(), "  \tone|  \tt|  \two");
  EXPECT_EQ(ed.CursorLine(), 1);
  EXPECT_EQ(ed.CursorColumn(), 9);
}

TEST_F(EditorTest, JumpToLine) {
  ASSERT_TRUE(ed.LoadText("1\r\n2\r\n3\r\n4\r\n5"));
  h.Keys({kbDown, kbDown});
  struct Case { const char* text; int line; };
  const Case cases[] = {{"0", 2}, {"10000", 2}, {"3", 2}, {"x", 2}, {"4", 3}, {"99", 4}, {"1", 0}};
  for (const Case& c : cases) {
    h.answer = [&](int, DialogRequest& r) { r.jump_text = c.text; return cmOK; };
    h.Keys({kbCtrlJ, CharCode('L')});
    EXPECT_EQ(ed.CursorLine(), c.line) << c.text;
    EXPECT_EQ(ed.CursorColumn(), 0);
  }
  // The dialog shows the last number typed.
  std::string shown;
  h.answer = [&](int, DialogRequest& r) { shown = r.jump_text; return cmCancel; };
  h.Keys({kbCtrlJ, CharCode('l')});
  EXPECT_EQ(shown, "1");
}

TEST_F(EditorTest, FindWithOptions) {
  struct Case { const char* text; const char* find; uint16_t options; long found; };
  const Case cases[] = {
      {"band and", "and", efWholeWordsOnly, 5},
      {"and, and", "and", efWholeWordsOnly, 5},
      {"band, and,", "and", efWholeWordsOnly, -1},
      {"band", "and", 0, 1},
      {"AND and", "and", efCaseSensitive, 4},
      {"x AND", "and", 0, 2},
      {"\x84nd and", "\x8End", 0, -1},   // only a-z fold
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ed.LoadText(c.text));
    h.asked.clear();
    h.answer = [&](int n, DialogRequest& r) {
      if (n == edFind) { r.find_text = c.find; r.options = c.options; return cmOK; }
      return cmOK;
    };
    h.Keys({kbCtrlQ, CharCode('f')});
    if (c.found < 0) {
      EXPECT_EQ(h.Count(edSearchFailed), 1) << c.text;
      EXPECT_FALSE(ed.HasSelection());
    } else {
      EXPECT_EQ(ed.SelStart(), static_cast<TextPos>(c.found)) << c.text;
      EXPECT_EQ(ed.Selection().size(), std::string(c.find).size());
    }
  }
  // Search again goes on from the match.
  ASSERT_TRUE(ed.LoadText("and and and"));
  EditorSearch().find_text = "and";
  EditorSearch().options = efWholeWordsOnly;
  h.Key(kbCtrlL);
  h.Key(kbCtrlL);
  EXPECT_EQ(ed.SelStart(), 4u);
  EditorSearch() = SearchSettings();
}

TEST_F(EditorTest, ReplaceAskingAndAll) {
  ASSERT_TRUE(ed.LoadText("a cat, a cat, a cat"));
  std::vector<uint16_t> answers = {cmYes, cmNo, cmYes};
  size_t next = 0;
  h.answer = [&](int n, DialogRequest& r) {
    if (n == edReplace) {
      r.find_text = "cat";
      r.replace_text = "dog";
      r.options = efPromptOnReplace | efReplaceAll;
      return cmOK;
    }
    if (n == edReplacePrompt) return answers[next++];
    return cmOK;
  };
  h.Keys({kbCtrlQ, CharCode('a')});
  EXPECT_EQ(h.Lines(), "a dog, a cat, a dog");
  EXPECT_EQ(h.Count(edSearchFailed), 0);  // a replace-all run ends quietly
  EXPECT_EQ(EditorSearch().options & efDoReplace, efDoReplace);
  // Past the right margin with word wrap on: message 16, and the run goes on.
  ASSERT_TRUE(ed.LoadText("cat cat cat cat cat cat cat"));
  ed.SetWordWrap(true);
  ed.SetRightMargin(14);
  h.answer = [&](int n, DialogRequest& r) {
    if (n == edReplace) {
      r.find_text = "cat";
      r.replace_text = "tiger";
      r.options = efReplaceAll;
      return cmOK;
    }
    return cmOK;
  };
  h.asked.clear();
  h.Keys({kbCtrlQ, CharCode('A')});
  EXPECT_EQ(h.Lines(), "tiger tiger cat cat cat cat cat");
  EXPECT_EQ(h.Count(edReplaceNotPossible), 5);
  EditorSearch() = SearchSettings();
}

TEST_F(EditorTest, ClipboardCutCopyPaste) {
  h.Type("one two");
  h.Keys({kbHome});
  for (int i = 0; i < 4; ++i) h.Key(kbRight, kbLeftShift);
  EXPECT_TRUE(View::CommandEnabled(cmCut));
  h.Key(kbShiftDel);
  EXPECT_EQ(h.Lines(), "two");
  EXPECT_EQ(h.clip->Text(), "one ");
  EXPECT_FALSE(View::CommandEnabled(cmCut));
  EXPECT_TRUE(View::CommandEnabled(cmPaste));
  h.Keys({kbEnd, kbShiftIns});
  EXPECT_EQ(h.Lines(), "twoone");   // the pasted blank ended the line
  // Copy replaces the clipboard's text; Ctrl+K T selects a word and copies it.
  h.Keys({kbHome, kbCtrlK, CharCode('t')});
  EXPECT_EQ(h.clip->Text(), "twoone");
  h.Keys({kbHome, kbCtrlK, CharCode('b'), kbRight, kbRight, kbCtrlIns});
  EXPECT_EQ(h.clip->Text(), "tw");
  // Paste past the margin with word wrap on is refused.
  ed.SetWordWrap(true);
  ed.SetRightMargin(10);
  ASSERT_TRUE(ed.LoadText("abcdefghijk"));
  h.Keys({kbEnd, kbShiftIns});
  EXPECT_EQ(h.Count(edPasteNotPossible), 1);
  EXPECT_EQ(h.Lines(), "abcdefghijk");
}

TEST_F(EditorTest, AFullBufferRefusesInputWithMessageZero) {
  EditorHarness small(16);
  ASSERT_TRUE(small.ed->LoadText("0123456789abcd"));
  small.Keys({kbCtrlPgDn});
  small.Type("xy");                      // the text may fill the buffer
  EXPECT_EQ(small.ed->TextLength(), 16u);
  small.Type("z");
  EXPECT_EQ(small.Count(edOutOfMemory), 1);
  EXPECT_EQ(small.Lines(), "0123456789abcdxy");
  EXPECT_FALSE(small.ed->InsertText("long text", false));
  EXPECT_FALSE(small.ed->LoadText(std::string(17, 'a')));
  EXPECT_EQ(small.ed->TextLength(), 0u);
  // The undo text counts: with 10 deleted characters kept, only one more fits.
  ASSERT_TRUE(small.ed->LoadText("0123456789abcde"));
  for (int i = 0; i < 10; ++i) small.Key(kbDel);
  small.asked.clear();
  small.Type("xy");
  EXPECT_EQ(small.Count(edOutOfMemory), 1);
  EXPECT_EQ(small.Lines(), "xabcde");
  small.Keys({kbRight, kbLeft});          // moving forgets the undo text
  small.Type("yz");
  EXPECT_EQ(small.Lines(), "xyzabcde");
}

TEST_F(EditorTest, AnEditorWithoutBufferIsInvalid) {
  EditorHarness none(0);
  EXPECT_FALSE(none.ed->IsValid());
  EXPECT_FALSE(none.ed->Valid(cmValid));
  EXPECT_TRUE(none.ed->Valid(cmClose));
}

TEST_F(EditorTest, DrawsTabsSelectionAndTheIndicator) {
  ASSERT_TRUE(ed.LoadText("a\tb\r\nsecond line"));
  ed.SetSelect(5, 11);
  h.app.UpdateScreen();
  // The window is at (0, 0) on the screen, its interior from (1, 1).
  std::string row = h.app.Row(1);
  EXPECT_EQ(row.substr(1, 12), "a       b   ");
  EXPECT_EQ(h.app.Row(2).substr(1, 11), "second line");
  uint8_t normal = ed.GetColor(1), selected = ed.GetColor(2);
  EXPECT_NE(normal, selected);
  EXPECT_EQ(h.app.At(1, 2).attr, selected);
  EXPECT_EQ(h.app.At(7, 2).attr, normal);
  // Indicator: cursor on line 2, column 7; modified by the selection? no: not modified.
  std::string ind = h.app.Row(22).substr(2, 14);
  EXPECT_EQ(ind, "\xCD\xCD\xCD\xCD\xCD\xCD 2:7 \xCD\xCD\xCD");
  h.Keys({kbCtrlQ, CharCode('i'), kbCtrlO, CharCode('w')});
  h.Type("x");
  ind = h.app.Row(22).substr(2, 14);
  EXPECT_EQ(ind, "IMW\xCD\xCD\xCD 2:2 \xCD\xCD\xCD");
}

TEST_F(EditorTest, MouseClickPlacesAndDoubleClickSelectsLines) {
  ASSERT_TRUE(ed.LoadText("first\r\nsecond\r\nthird"));
  h.app.UpdateScreen();
  // Interior at screen (1, 1): row 2 is the second line.
  h.backend.PushMouse(evMouseUp, {4, 2});
  Event e = Event::Mouse(evMouseDown, {4, 2}, mbLeftButton);
  ed.HandleEvent(e);
  EXPECT_EQ(ed.CursorLine(), 1);
  EXPECT_EQ(ed.CursorColumn(), 3);
  h.backend.PushMouse(evMouseUp, {4, 2});
  e = Event::Mouse(evMouseDown, {4, 2}, mbLeftButton, true);
  ed.HandleEvent(e);
  EXPECT_EQ(ed.Selection(), "second\r\n");
  // Dragging to the next line extends the selection.
  h.backend.PushMouse(evMouseMove, {3, 3});
  h.backend.PushMouse(evMouseUp, {3, 3});
  e = Event::Mouse(evMouseDown, {1, 1}, mbLeftButton);
  ed.HandleEvent(e);
  EXPECT_EQ(ed.Selection(), "first\r\nsecond\r\nth");
}

TEST_F(EditorTest, InsertAndOverwriteWithTheCursorShape) {
  h.Type("abc");
  h.Keys({kbHome, kbIns});
  EXPECT_TRUE(ed.Overwrite());
  EXPECT_TRUE(ed.GetState(sfCursorIns));
  h.Type("XYZW");
  EXPECT_EQ(h.Lines(), "XYZW");
  h.Key(kbCtrlV);
  EXPECT_FALSE(ed.GetState(sfCursorIns));
}

TEST_F(EditorTest, ScrollingKeepsTheCursorInTheWindow) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(ed.LoadText(text));
  h.Key(kbCtrlZ);                          // the view moves down one line
  EXPECT_EQ(ed.ScrollOffset().y, 1);
  EXPECT_EQ(ed.CursorLine(), 1);           // line 0 left the window
  h.Key(kbPgDn);
  EXPECT_EQ(ed.ScrollOffset().y, 21);
  EXPECT_EQ(ed.CursorLine(), 21);
  h.Key(kbCtrlEnd);                        // bottom of the window
  EXPECT_EQ(ed.CursorLine(), 41);
  h.Key(kbCtrlHome);
  EXPECT_EQ(ed.CursorLine(), 21);
  h.Key(kbCtrlPgDn);
  EXPECT_EQ(ed.CursorLine(), 100);
  EXPECT_EQ(ed.ScrollOffset().y, 80);
  h.app.UpdateScreen();
  EXPECT_EQ(h.app.Row(1).substr(1, 7), "line 80");
  h.Key(kbCtrlW);
  EXPECT_EQ(ed.ScrollOffset().y, 79);
  EXPECT_EQ(ed.CursorLine(), 99);
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

using namespace textui;

TEST(EditorScrollBarsTest, BarsFollowTheEditorAndMoveIt) {
  HeadlessBackend backend;
  TestApp app(backend);
  auto w = std::make_unique<Window>(Rect(0, 0, 40, 12), "W");
  ScrollBar* hbar = w->StandardScrollBar(false);
  ScrollBar* vbar = w->StandardScrollBar(true);
  auto* ed = w->Insert(std::make_unique<Editor>(w->InteriorRect(), hbar, vbar, nullptr, 4096));
  app.GetDesktop()->Insert(std::move(w));
  ed->Select();
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(ed->LoadText(text));
  EXPECT_EQ(vbar->Max(), 51 - 10);
  EXPECT_EQ(hbar->Max(), kMaxLineLength - 38);
  Event e = Event::Key(kbCtrlPgDn);
  ed->HandleEvent(e);
  EXPECT_EQ(vbar->Value(), 41);
  vbar->SetValue(5);               // the bar broadcasts its change to the window
  EXPECT_EQ(ed->ScrollOffset().y, 5);
  EXPECT_EQ(ed->CursorLine(), 50); // scrolling by the bar leaves the cursor where it was
  EXPECT_EQ(app.Row(1).substr(1, 6), "line 5");
}

TEST(EditorKeypadTest, ShiftedKeypadDigitsMoveAndSelect) {
  EditorHarness h;
  ASSERT_TRUE(h.ed->LoadText("abc"));
  h.Key(0x4D36, kbLeftShift);       // keypad 6 with NumLock and Shift: Right, extending
  h.Key(0x4D36, kbLeftShift);
  EXPECT_EQ(h.ed->Selection(), "ab");
  h.Key(0x4D36);                    // without Shift it types the digit over the selection
  EXPECT_EQ(h.Lines(), "6c");
}

TEST(EditorCommandsTest, EnabledByTheSelectionTheUndoAndTheClipboard) {
  EditorHarness h;
  h.Type("abc");
  EXPECT_TRUE(View::CommandEnabled(cmUndo));
  EXPECT_FALSE(View::CommandEnabled(cmCopy));
  EXPECT_FALSE(View::CommandEnabled(cmPaste));
  EXPECT_TRUE(View::CommandEnabled(cmFind));
  h.Key(kbLeft, kbLeftShift);
  EXPECT_FALSE(View::CommandEnabled(cmUndo));
  EXPECT_TRUE(View::CommandEnabled(cmCopy));
  EXPECT_TRUE(View::CommandEnabled(cmClear));
  h.Key(kbCtrlIns);
  EXPECT_TRUE(View::CommandEnabled(cmPaste));
  // The menu's commands reach the editor as commands.
  h.Command(cmClear);
  EXPECT_EQ(h.Lines(), "ab");
  h.Command(cmPaste);
  EXPECT_EQ(h.Lines(), "abc");
  // Another window in front: the numbers are free again (23 is Previous topic there).
  h.Key(kbLeft);
  ASSERT_FALSE(View::CommandEnabled(cmUndo));
  auto* other = h.app.GetDesktop()->Insert(std::make_unique<Window>(Rect(0, 0, 20, 5), "Help"));
  other->Select();
  EXPECT_TRUE(View::CommandEnabled(cmUndo));
  EXPECT_TRUE(View::CommandEnabled(cmCut));
  h.window->Select();
  EXPECT_FALSE(View::CommandEnabled(cmUndo));
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

using namespace textui;

TEST(EditorDeletionTest, DeletionAndMovementCommands) {
  struct Case { const char* text; TextPos at; std::vector<KeyCode> keys; const char* result; TextPos cursor; };
  const Case cases[] = {
      {"one two three", 4, {kbCtrlT}, "one three", 4},
      {"one two\r\nthree", 5, {kbCtrlY}, "three", 0},
      {"one two\r\nthree", 5, {kbCtrlQ, CharCode('y')}, "one t|three", 5},
      {"one two\r\nthree", 5, {kbCtrlQ, CharCode('h')}, "wo|three", 0},
      {"one two\r\nthree", 5, {kbCtrlBack}, "wo|three", 0},
      {"one\r\ntwo", 5, {kbBack}, "onetwo", 3},          // CR LF goes in one step
      {"one\r\ntwo", 3, {kbDel}, "onetwo", 3},
      {"one\r\ntwo", 3, {kbRight, kbCtrlG}, "one|wo", 5},
      {"one two", 0, {kbCtrlF, kbCtrlF, kbCtrlA}, "one two", 4},
      {"ab\r\ncd", 2, {kbRight}, "ab|cd", 4},
      {"long line\r\nab\r\nlonger line", 7, {kbDown, kbDown}, "long line|ab|longer line", 17},
  };
  for (const Case& c : cases) {
    EditorHarness h;
    ASSERT_TRUE(h.ed->LoadText(c.text));
    h.ed->SetCursorPos(c.at);
    for (KeyCode k : c.keys) h.Key(k);
    EXPECT_EQ(h.Lines(), c.result) << c.text << " " << std::hex << c.keys[0];
    EXPECT_EQ(h.ed->CursorPos(), c.cursor) << c.text << " " << std::hex << c.keys[0];
  }
}

}  // namespace
}  // namespace editor
