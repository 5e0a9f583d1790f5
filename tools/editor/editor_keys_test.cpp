/*
 * Checks the key lookup and the Shift rule for the keypad with tables of cases, calling both
 * functions directly without an editor.
 */
#include "tools/editor/editor_keys.h"

#include <gtest/gtest.h>

#include "tools/editor/editor_commands.h"

namespace editor {
namespace {

using namespace textui;

TEST(EditorKeysTest, TablesOfThePrefixStates) {
  // A command of 0 stands for a key the state does not hold. That covers 0x4B34, whose digit keeps
  // it from being Left, and a plain letter in state 0.
  struct Case { uint8_t state; KeyCode key; uint16_t command; };
  const Case cases[] = {
      {0, kbCtrlQ, kPrefixCommand | 1}, {0, kbCtrlK, kPrefixCommand | 2},
      {0, kbCtrlO, kPrefixCommand | 3}, {0, kbCtrlJ, kPrefixCommand | 4},
      {1, CharCode('f'), cmFind},       {1, CharCode('F'), cmFind},
      {1, kbCtrlF, cmFind},             {1, CharCode('5'), cmJumpMark0 + 5},
      {1, CharCode('0'), cmJumpMark0},  {1, kbCtrlY, cmDelEnd},
      {2, CharCode('5'), cmSetMark0 + 5}, {2, CharCode('b'), cmStartSelect},
      {2, kbCtrlX, cmBlockExit},        {3, CharCode('w'), cmWordWrap},
      {4, kbCtrlL, cmJumpLine},         {4, CharCode('x'), 0},
      {3, kbLeft, 0},                   {1, CharCode('z'), 0},
      // Keys by their character: Backspace is Ctrl+H, Tab Ctrl+I, Enter Ctrl+M.
      {0, kbBack, cmBackSpace},         {0, kbTab, cmTabKey},
      {0, kbEnter, cmNewLine},          {0, kbCtrlH, cmBackSpace},
      // Keys by their scan code.
      {0, kbLeft, cmCharLeft},          {0, kbCtrlPgDn, cmTextEnd},
      {0, kbCtrlBack, cmDelStart},      {0, kbShiftIns, cmPaste},
      {0, 0x4B34, 0},                   {0, CharCode('a'), 0},
  };
  // The state is printed as an int because a uint8_t would go to the stream as a character.
  for (const Case& c : cases)
    EXPECT_EQ(LookupKey(c.state, c.key), c.command) << int(c.state) << " " << std::hex << c.key;
}

TEST(EditorKeysTest, ShiftTakesTheCharacterOffKeypadKeysOnly) {
  // Scan codes 71 and 81 are both ends of the range, and 82 is the first code beyond it. The last
  // two cases lack one condition each: no Shift held, and a character without a keypad scan code.
  struct Case { KeyCode key; uint8_t shift; KeyCode result; };
  const Case cases[] = {
      {0x4B34, kbLeftShift, kbLeft},   // keypad 4 with NumLock
      {0x4737, kbRightShift, kbHome},  // keypad 7 (scan 71)
      {0x5133, kbLeftShift, kbPgDn},   // keypad 3 (scan 81)
      {0x5230, kbLeftShift, 0x5230},   // keypad 0 (scan 82) keeps its digit
      {0x4B34, 0, 0x4B34},
      {CharCode('A'), kbLeftShift, CharCode('A')},
  };
  for (const Case& c : cases) EXPECT_EQ(KeypadWithShift(c.key, c.shift), c.result) << std::hex << c.key;
}

}  // namespace
}  // namespace editor
