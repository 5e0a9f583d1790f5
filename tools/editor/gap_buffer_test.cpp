#include "tools/editor/gap_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace editor {
namespace {

TEST(GapBufferTest, KeepsTextAroundTheGapAndCountsLineBreaks) {
  GapBuffer b(32);
  ASSERT_EQ(b.Size(), 32u);
  ASSERT_TRUE(b.Insert("ab\r\ncd\r\n"));
  b.MoveGap(3);
  EXPECT_EQ(b.Before(), "ab\r");
  EXPECT_EQ(b.After(), "\ncd\r\n");
  EXPECT_EQ(b.Text(), "ab\r\ncd\r\n");
  EXPECT_EQ(b.BreakCount(), 2u);
  // The carriage returns are at 2 and 6, and only the second lies in the range.
  EXPECT_EQ(b.CountBreaks(3, 8), 1u);
  EXPECT_EQ(b.At(4), 'c');
  EXPECT_EQ(b.At(8), 0);
  b.DeleteAfter(3);  // "\ncd"
  EXPECT_EQ(b.Text(), "ab\r\r\n");
  EXPECT_EQ(b.UndoText(), "\ncd");
  b.DeleteBefore(1);  // "\r" goes in front of the undo text
  EXPECT_EQ(b.UndoText(), "\r\ncd");
  EXPECT_EQ(b.BreakCount(), 1u);
  b.RestoreUndo();
  EXPECT_EQ(b.Text(), "ab\r\ncd\r\n");
  EXPECT_EQ(b.BreakCount(), 2u);
}

TEST(GapBufferTest, TheUndoTextTakesRoomUntilTheGapMoves) {
  GapBuffer b(8);
  ASSERT_TRUE(b.Insert("abcdef"));
  b.MoveGap(0);
  b.DeleteAfter(4);            // "abcd" kept for undo
  // The gap is 2 + 4 = 6 bytes long, and 4 of them hold undo text.
  EXPECT_EQ(b.Room(), 2u);
  EXPECT_FALSE(b.Insert("xyz"));
  EXPECT_EQ(b.Text(), "ef");
  b.MoveGap(1);                // moving forgets it
  EXPECT_EQ(b.Room(), 6u);
  EXPECT_TRUE(b.Insert("xyz"));
  EXPECT_EQ(b.Text(), "exyzf");
}

TEST(GapBufferTest, DroppedBytesAreNotKept) {
  GapBuffer b(16);
  ASSERT_TRUE(b.Insert("old"));
  b.DeleteBefore(3, 1);  // "d" was typed since the undo text began
  EXPECT_EQ(b.UndoText(), "ol");
  // All 16 bytes are gap again, less the 2 kept for undo.
  EXPECT_EQ(b.Room(), 14u);
}

// Drop takes bytes away anywhere without moving the edit position or touching the undo text.
TEST(GapBufferTest, DropLeavesTheGapAndTheUndoTextAsTheyWere) {
  struct Case { TextPos from, to; const char* before; const char* after; };
  const Case cases[] = {
      {6, 8, "ab\rcd", "\n\r"},   // after the gap
      {0, 2, "\rcd", "\nfg\r"},   // before it
      {3, 7, "ab\r", "g\r"},       // across it
      {5, 6, "ab\rcd", "fg\r"},    // right at it
  };
  for (const Case& c : cases) {
    GapBuffer b(32);
    ASSERT_TRUE(b.Insert("ab\rcdx\nfg\r"));
    b.MoveGap(6);
    b.DeleteBefore(1);  // "x" is the undo text
    ASSERT_EQ(b.Text(), "ab\rcd\nfg\r");
    b.Drop(c.from, c.to);
    EXPECT_EQ(b.Before(), c.before) << c.from;
    EXPECT_EQ(b.After(), c.after) << c.from;
    EXPECT_EQ(b.UndoText(), "x") << c.from;
    const std::string text = b.Text();
    EXPECT_EQ(b.BreakCount(), static_cast<TextPos>(std::count(text.begin(), text.end(), '\r'))) << c.from;
    b.RestoreUndo();
    EXPECT_EQ(b.Text(), std::string(c.before) + "x" + c.after) << c.from;
  }
}

TEST(GapBufferTest, ATooLargeBufferIsCutToTheLimitAndAFailedOneHoldsNothing) {
  EXPECT_EQ(GapBuffer(100000).Size(), kMaxBufferSize);
  GapBuffer none(0);
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_FALSE(none.Insert("a"));
  EXPECT_EQ(none.Text(), "");
}

}  // namespace
}  // namespace editor
