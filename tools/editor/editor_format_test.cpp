// Word wrap, reformatting, centring, tabs and the margin and tab dialogs.
#include <gtest/gtest.h>

#include "tools/editor/editor.h"
#include "tools/editor/editor_test_fixture.h"

namespace editor {
namespace {

using namespace textui;

// Each test starts with word wrap on and a margin of 20, so most of the expected line breaks can
// be counted from that number.
class EditorFormatTest : public ::testing::Test {
 protected:
  EditorFormatTest() {
    ed.SetWordWrap(true);
    ed.SetRightMargin(20);
  }
  // ed is bound to the harness's editor, so h has to be declared, and thus constructed, first.
  EditorHarness h;
  Editor& ed = *h.ed;
};

TEST_F(EditorFormatTest, TypingWrapsBeforeTheWordThatPassesTheMargin) {
  h.Type("the quick brown fox jumps over the lazy dog and runs far away");
  // The third line has 16 characters, and " away" would make 21, one more than the margin. The
  // word moves down when its last letter is typed.
  EXPECT_EQ(h.Lines(), "the quick brown fox|jumps over the lazy|dog and runs far|away");
  EXPECT_TRUE(h.asked.empty());
  EXPECT_EQ(ed.CursorLine(), 3);
  EXPECT_EQ(ed.CursorColumn(), 4);
  // A blank typed past the margin breaks the line there.
  ASSERT_TRUE(ed.LoadText(""));
  h.Type("aaaa bbbb cccc dddd eeee");
  EXPECT_EQ(h.Lines(), "aaaa bbbb cccc dddd|eeee");
  // Typing inside a line past the margin carries the rest of the line along.
  ASSERT_TRUE(ed.LoadText("aaaa bbbb cccc dddd eeee"));
  // Loading does not wrap, so the line stands there with 24 characters. The x goes in at column 22
  // and leaves the cursor at 23; the break at 20 then puts it at column 3 of the new line.
  h.Keys({kbEnd, kbLeft, kbLeft});
  h.Type("x");
  EXPECT_EQ(h.Lines(), "aaaa bbbb cccc dddd|eexee");
  EXPECT_EQ(ed.CursorLine(), 1);
  EXPECT_EQ(ed.CursorColumn(), 3);
}

TEST_F(EditorFormatTest, AWordLongerThanTheMarginIsRefusedLetterByLetter) {
  h.Type(std::string(30, 'w'));
  EXPECT_EQ(h.Lines(), std::string(20, 'w'));
  // Twenty of the thirty letters fit. Each of the other ten is refused with its own message, and
  // the size check below shows that no other dialog came up.
  EXPECT_EQ(h.Count(edWrapNotPossible), 10);
  EXPECT_EQ(h.asked.size(), 10u);
  // A blank typed after it goes as a trailing blank; the word keeps its last letter.
  h.Type(" ");
  EXPECT_EQ(h.Lines(), std::string(20, 'w'));
  EXPECT_EQ(h.Count(edWrapNotPossible), 11);
}

TEST_F(EditorFormatTest, ReformatStopsAtAWordLongerThanTheMarginAndKeepsIt) {
  const std::string word(25, 'w');
  // In the first text the break before the long word, at offset 8, lies after the first possible
  // one at 4 and is taken; the word alone on its line then fails in WrapLine. In the second the
  // only candidate, offset 2, is itself the first possible break, so nothing is broken.
  struct Case { std::string text; int message; std::string result; };
  const Case cases[] = {
      {"aaa bbb " + word, edWrapNotPossible, "aaa bbb|" + word},
      {"a " + word + " b", edReformNotPossible, "a " + word + " b"},  // right after the first word
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ed.LoadText(c.text));
    h.asked.clear();
    h.Key(kbCtrlB);
    EXPECT_EQ(h.asked, std::vector<int>{c.message});
    EXPECT_EQ(h.Lines(), c.result);
  }
}

TEST_F(EditorFormatTest, WrapWithAutoIndentKeepsTheIndent) {
  ed.SetAutoIndent(true);
  ASSERT_TRUE(ed.LoadText("    "));
  // The cursor goes behind the four blanks, so that what is typed becomes an indented line.
  h.Key(kbEnd);
  h.Type("one two three four five");
  // The u of "four" is the 21st character: 4 blanks, 13 for "one two three", one blank and "fou".
  // The break falls at 18, and the new line repeats the four blanks.
  EXPECT_EQ(h.Lines(), "    one two three|    four five");
}

TEST_F(EditorFormatTest, ReformatJoinsAParagraphWithTwoBlanksAfterASentence) {
  // A margin this wide keeps the joined line whole, so the result shows the joining alone.
  ed.SetRightMargin(60);
  ASSERT_TRUE(ed.LoadText("One two.\r\nThree four\r\nfive six?\r\n\r\nNext para"));
  h.Key(kbCtrlB);
  EXPECT_EQ(h.Lines(), "One two.  Three four five six?||Next para");
  // The cursor is left on the empty line after the paragraph, where the second Ctrl+B starts.
  EXPECT_EQ(ed.CursorLine(), 1);
  // On an empty line it only moves down.
  h.Key(kbCtrlB);
  EXPECT_EQ(h.Lines(), "One two.  Three four five six?||Next para");
  EXPECT_EQ(ed.CursorLine(), 2);
}

TEST_F(EditorFormatTest, ReformatWrapsLongLinesAtTheMargin) {
  ASSERT_TRUE(ed.LoadText("one two three four five six seven\r\neight nine\r\n"));
  h.Key(kbCtrlB);
  // "five six seven eight" ends right at the margin: it stays, as it does while typing.
  EXPECT_EQ(h.Lines(), "one two three four|five six seven eight|nine|");
  EXPECT_EQ(ed.CursorLine(), 3);
  ASSERT_TRUE(ed.LoadText(""));
  h.Type("one two three four five six seven eight nine");
  EXPECT_EQ(h.Lines(), "one two three four|five six seven eight|nine");
  // A first word that does not fit: message 15.
  ASSERT_TRUE(ed.LoadText(std::string(19, 'x') + " y"));
  h.Key(kbCtrlB);
  EXPECT_EQ(h.Count(edReformNotPossible), 1);
}

TEST_F(EditorFormatTest, ReformatDocumentFromTheStartOrTheCurrentLine) {
  const std::string text = "a b\r\nc\r\n\r\nd e\r\nf\r\n\r\ng\r\nh";
  struct Case { int from; const char* result; };
  const Case cases[] = {{1, "a b c||d e f||g h"}, {0, "a b|c||d e f||g h"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(ed.LoadText(text));
    // Word wrap is turned off here so that the check at the end of the loop proves that
    // reformatting turns it on.
    ed.SetWordWrap(false);
    // Three lines down is "d e", the start of the second paragraph. Starting from the current line
    // therefore leaves "a b" and "c" apart.
    h.Keys({kbDown, kbDown, kbDown});
    h.answer = [&](int n, DialogRequest& r) {
      EXPECT_EQ(n, edReformatDocument);
      r.reformat_from = c.from;
      return cmOK;
    };
    h.Keys({kbCtrlQ, CharCode('u')});
    EXPECT_EQ(h.Lines(), c.result) << c.from;
    EXPECT_TRUE(ed.WordWrap());
  }
  // Cancel leaves the text as it is.
  ASSERT_TRUE(ed.LoadText(text));
  h.answer = nullptr;
  h.Keys({kbCtrlQ, CharCode('U')});
  EXPECT_EQ(ed.Text(), text);
}

// With a margin over 50, a break within the first 20 characters of the whole text is not taken
// (message 15); further on in the text the word simply goes onto a line of its own.
TEST_F(EditorFormatTest, WideMarginsDoNotBreakWithinTheFirstTwentyCharactersOfTheText) {
  struct Case { int margin; const char* before; size_t word; bool refused; };
  const Case cases[] = {
      {60, "short words ", 55, true},
      {60, "first line\r\n\r\nshort words ", 55, false},
      {60, "a\r\nshort ", 55, true},  // line 2, but the break at 9 is within the first 20
      {60, "twenty one characters ", 55, false},
      {50, "short words ", 45, false},
  };
  for (const Case& c : cases) {
    const std::string long_word(c.word, 'z');
    ed.SetRightMargin(c.margin);
    ASSERT_TRUE(ed.LoadText(std::string(c.before) + long_word));
    h.Keys({kbCtrlPgDn, kbHome});
    h.asked.clear();
    h.Key(kbCtrlB);
    EXPECT_EQ(h.Count(edReformNotPossible), c.refused ? 1 : 0) << c.before << c.margin;
    EXPECT_EQ(h.Lines().find("|" + long_word) != std::string::npos, !c.refused) << h.Lines();
  }
}

// Typing on line 2 of a text, `a b ` and then a 74-letter word at margin 77: the word wraps onto
// a line of its own. At the very start of the text the wrap is refused (message 15) and the
// cursor and every letter typed stay where they were typed; a word that fits no line at all
// gives message 19.
TEST_F(EditorFormatTest, TypingAtAWideMarginWrapsAWordOntoItsOwnLine) {
  ed.SetRightMargin(77);
  const std::string word(74, 'w');
  ASSERT_TRUE(ed.LoadText("The first line of the text.\r\n"));
  h.Key(kbCtrlPgDn);
  h.Type("a b " + word);
  EXPECT_EQ(h.Lines(), "The first line of the text.|a b|" + word);
  EXPECT_TRUE(h.asked.empty());
  EXPECT_EQ(ed.CursorPos(), ed.TextLength());
  h.Type("xy");
  EXPECT_EQ(h.Lines(), "The first line of the text.|a b|" + word + "xy");

  ASSERT_TRUE(ed.LoadText(""));
  h.Type("a b " + word);
  EXPECT_EQ(h.Count(edReformNotPossible), 1);
  EXPECT_EQ(h.Lines(), "a b " + word);
  EXPECT_EQ(ed.CursorPos(), ed.TextLength());
  h.Type("xy ");
  EXPECT_EQ(h.Lines(), "a b " + word + "xy ");
  EXPECT_EQ(ed.CursorPos(), ed.TextLength());
  EXPECT_EQ(h.Count(edReformNotPossible), 4);
  EXPECT_EQ(h.Count(edWrapNotPossible), 0);

  ASSERT_TRUE(ed.LoadText("The first line of the text.\r\n"));
  h.Key(kbCtrlPgDn);
  h.asked.clear();
  h.Type(std::string(80, 'w'));
  EXPECT_EQ(h.Lines(), "The first line of the text.|" + std::string(77, 'w'));
  EXPECT_EQ(h.asked, std::vector<int>(3, edWrapNotPossible));
}

// A reformat of text it has formatted already changes nothing: no empty line after the
// paragraph, and the text stays unmodified.
TEST_F(EditorFormatTest, ReformatTwiceLeavesTheTextAsItWas) {
  const char* const texts[] = {
      "aaaa bbbb cccc ddd.",
      "aaaa bbbb cccc ddd.\r\n\r\nnext one",
      "one two three four five six seven eight nine ten eleven\r\n",
      "five six seven eight\r\nnine ten.\r\n\r\nAnother paragraph with words enough to wrap.",
  };
  for (const char* text : texts) {
    ASSERT_TRUE(ed.LoadText(text));
    h.answer = [](int, DialogRequest& r) {
      r.reformat_from = 1;
      return cmOK;
    };
    h.Keys({kbCtrlQ, CharCode('u')});
    const std::string once = ed.Text();
    ASSERT_TRUE(ed.LoadText(once));
    h.Keys({kbCtrlQ, CharCode('u')});
    EXPECT_EQ(ed.Text(), once) << text;
    EXPECT_FALSE(ed.Modified()) << text;
    ASSERT_TRUE(ed.LoadText(once));
    for (int i = 0; i < 3; ++i) h.Key(kbCtrlB);
    EXPECT_EQ(ed.Text(), once) << text;
  }
  ASSERT_TRUE(ed.LoadText("aaaa bbbb cccc ddd."));
  h.Key(kbCtrlB);
  h.Key(kbCtrlB);
  EXPECT_EQ(h.Lines(), "aaaa bbbb cccc ddd.");
  EXPECT_FALSE(ed.Modified());
}

TEST_F(EditorFormatTest, CentringBetweenColumnZeroAndTheMargin) {
  // An odd remainder is rounded down: (76 - 3) / 2 gives 36. Blanks around the text do not count
  // towards its length, and a line of blanks ends up empty.
  struct Case { const char* line; int margin; std::string result; };
  const Case cases[] = {
      {"abc", 76, std::string(36, ' ') + "abc"},
      {"   abc  ", 76, std::string(36, ' ') + "abc"},
      {"abcd", 20, std::string(8, ' ') + "abcd"},
      {"    ", 20, ""},
      {"", 20, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ed.LoadText(c.line));
    ed.SetRightMargin(c.margin);
    h.Keys({kbCtrlO, CharCode('c')});
    EXPECT_EQ(h.Lines(), c.result) << c.line;
  }
  // Eleven characters do not fit into a margin of 10, so the line stays where it is.
  ed.SetRightMargin(10);
  ASSERT_TRUE(ed.LoadText("eleven char"));
  h.Keys({kbCtrlO, kbCtrlC});
  EXPECT_EQ(h.Lines(), "eleven char");
}

TEST_F(EditorFormatTest, TabStopsOfTheRuler) {
  ed.SetRightMargin(76);
  struct Case { int column; int result; };
  // A cursor on a stop, as at 4, goes on to the next one at 9. From 68 a single blank reaches the
  // stop at 69, the last one.
  const Case cases[] = {{0, 4}, {3, 4}, {4, 9}, {9, 14}, {68, 69}};
  for (const Case& c : cases) {
    ASSERT_TRUE(ed.LoadText(std::string(static_cast<size_t>(c.column), ' ') + "\r\nnext"));
    h.Key(kbEnd);
    h.Key(kbTab);
    EXPECT_EQ(ed.CursorColumn(), c.result) << c.column;
    EXPECT_EQ(ed.CursorLine(), 0);
  }
  // Past the last stop, or the margin: the start of the next line.
  ASSERT_TRUE(ed.LoadText(std::string(69, 'a') + "\r\nnext"));
  h.Keys({kbEnd, kbTab});
  EXPECT_EQ(ed.CursorLine(), 1);
  // From column 10 the next stop is 14, which lies past the margin of 10, so Tab leaves the line
  // although the ruler still has stops.
  ed.SetRightMargin(10);
  ASSERT_TRUE(ed.LoadText("abcdefghij\r\nnext"));
  h.Keys({kbEnd, kbTab});
  EXPECT_EQ(ed.CursorLine(), 1);
  // Overwrite mode moves over the text without inserting.
  ed.SetRightMargin(76);
  ASSERT_TRUE(ed.LoadText("abcdefghijkl\r\nnext"));
  h.Keys({kbIns, kbTab});
  EXPECT_EQ(ed.CursorColumn(), 4);
  h.Key(kbTab);
  EXPECT_EQ(ed.CursorColumn(), 9);
  // The next stop is 14, but the line has only 12 characters, and overwrite mode does not go past
  // a line's end.
  h.Key(kbTab);
  EXPECT_EQ(ed.CursorLine(), 1);
  EXPECT_EQ(h.Lines(), "abcdefghijkl|next");
  h.Key(kbIns);
  // An empty ruler: Tab goes to the next line.
  ed.SetTabRuler("");
  ASSERT_TRUE(ed.LoadText("ab\r\ncd"));
  h.Key(kbTab);
  EXPECT_EQ(ed.CursorLine(), 1);
}

TEST_F(EditorFormatTest, RightMarginDialogAcceptsTenTo256) {
  struct Case { const char* text; int margin; };
  const Case cases[] = {{"5", 20}, {"300", 20}, {"", 20}, {"x", 20}, {"10", 10}, {"256", 256}, {"40", 40}};
  for (const Case& c : cases) {
    // The margin is set back for each case, so 20 in the table means that the entry was refused.
    ed.SetRightMargin(20);
    std::string shown;
    h.answer = [&](int, DialogRequest& r) {
      shown = r.margin_text;
      r.margin_text = c.text;
      return cmOK;
    };
    h.Keys({kbCtrlO, CharCode('r')});
    EXPECT_EQ(shown, "20");
    EXPECT_EQ(ed.RightMargin(), c.margin) << c.text;
  }
}

TEST_F(EditorFormatTest, TabSettingsDialogSetsTheRuler) {
  struct Case { std::string text; std::string ruler; };
  // Everything up to the blank's code is cut from the end, the control character included, while
  // the blanks before the first stop stay, as they give its column.
  const Case cases[] = {{"   x   x  \x01 ", "   x   x"}, {"", ""}, {"   ", ""}};
  for (const Case& c : cases) {
    h.answer = [&](int, DialogRequest& r) {
      r.tab_ruler = c.text;
      return cmOK;
    };
    h.Keys({kbCtrlO, CharCode('i')});
    EXPECT_EQ(ed.TabRuler(), c.ruler);
  }
  // The loop left an empty ruler behind. This one has its stops at columns 3 and 7, the second
  // being its last character, which Tab must still reach.
  ed.SetTabRuler("   x   x");
  ASSERT_TRUE(ed.LoadText(""));
  h.Key(kbTab);
  EXPECT_EQ(ed.CursorColumn(), 3);
  h.Key(kbTab);
  EXPECT_EQ(ed.CursorColumn(), 7);
}

}  // namespace
}  // namespace editor
