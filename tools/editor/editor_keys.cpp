/*
 * Turns a key press into a command number by searching constant tables, one for each prefix state.
 * LookupKey brings the key's character into the form the tables use and picks the table, and Scan
 * returns the first entry that fits. A prefix key yields a command too, and its low byte is the
 * state the caller has to pass with the next key; no state is kept here. KeypadWithShift works on
 * the key code alone, so it has to run before the lookup to affect it.
 */
#include "tools/editor/editor_keys.h"

#include <cstddef>

#include "tools/editor/editor_commands.h"

namespace editor {
namespace {

using namespace textui;

struct KeyEntry {
  KeyCode key;       // scan code and character, or the character alone
  uint16_t command;
};

constexpr KeyCode Ch(char c) { return static_cast<uint8_t>(c); }
// The letter has to be a capital: 'A' gives 1, 'H' gives 8 and 'Z' gives 26.
constexpr KeyCode CtrlCh(char letter) { return static_cast<KeyCode>(letter - 'A' + 1); }

constexpr KeyEntry kState0[] = {
    {CtrlCh('A'), cmWordLeft},      {CtrlCh('B'), cmReformatParagraph},
    {CtrlCh('C'), cmPageDown},      {CtrlCh('D'), cmCharRight},
    {CtrlCh('E'), cmLineUp},        {CtrlCh('F'), cmWordRight},
    {CtrlCh('G'), cmDelChar},       {CtrlCh('H'), cmBackSpace},
    {CtrlCh('I'), cmTabKey},        {CtrlCh('J'), kPrefixCommand | 4},
    {CtrlCh('K'), kPrefixCommand | 2},
    {CtrlCh('L'), cmSearchAgain},   {CtrlCh('M'), cmNewLine},
    {CtrlCh('N'), cmInsertLine},    {CtrlCh('O'), kPrefixCommand | 3},
    {CtrlCh('Q'), kPrefixCommand | 1},
    {CtrlCh('R'), cmPageUp},        {CtrlCh('S'), cmCharLeft},
    {CtrlCh('T'), cmDelWord},       {CtrlCh('U'), cmUndo},
    {CtrlCh('V'), cmInsMode},       {CtrlCh('W'), cmScrollUp},
    {CtrlCh('X'), cmLineDown},      {CtrlCh('Y'), cmDelLine},
    {CtrlCh('Z'), cmScrollDown},
    {kbLeft, cmCharLeft},           {kbRight, cmCharRight},
    {kbCtrlLeft, cmWordLeft},       {kbCtrlRight, cmWordRight},
    {kbHome, cmLineStart},          {kbEnd, cmLineEnd},
    {kbCtrlHome, cmTopOfWindow},    {kbCtrlEnd, cmBottomOfWindow},
    {kbUp, cmLineUp},               {kbDown, cmLineDown},
    {kbPgUp, cmPageUp},             {kbPgDn, cmPageDown},
    {kbCtrlPgUp, cmTextStart},      {kbCtrlPgDn, cmTextEnd},
    {kbIns, cmInsMode},             {kbDel, cmDelChar},
    {kbCtrlBack, cmDelStart},       {kbShiftIns, cmPaste},
    {kbShiftDel, cmCut},            {kbCtrlIns, cmCopy},
    {kbCtrlDel, cmClear},
};

// The digit is added to cmJumpMark0, so the ten marker commands must have consecutive numbers. The
// same goes for cmSetMark0 in the next table.
constexpr KeyEntry kState1[] = {  // Ctrl+Q
    {Ch('0'), cmJumpMark0},     {Ch('1'), cmJumpMark0 + 1}, {Ch('2'), cmJumpMark0 + 2},
    {Ch('3'), cmJumpMark0 + 3}, {Ch('4'), cmJumpMark0 + 4}, {Ch('5'), cmJumpMark0 + 5},
    {Ch('6'), cmJumpMark0 + 6}, {Ch('7'), cmJumpMark0 + 7}, {Ch('8'), cmJumpMark0 + 8},
    {Ch('9'), cmJumpMark0 + 9},
    {Ch('A'), cmReplace},       {Ch('C'), cmTextEnd},       {Ch('D'), cmLineEnd},
    {Ch('F'), cmFind},          {Ch('H'), cmDelStart},      {Ch('I'), cmIndentMode},
    {Ch('L'), cmUndo},          {Ch('R'), cmTextStart},     {Ch('S'), cmLineStart},
    {Ch('U'), cmReformatDocument}, {Ch('Y'), cmDelEnd},
};

constexpr KeyEntry kState2[] = {  // Ctrl+K
    {Ch('0'), cmSetMark0},     {Ch('1'), cmSetMark0 + 1}, {Ch('2'), cmSetMark0 + 2},
    {Ch('3'), cmSetMark0 + 3}, {Ch('4'), cmSetMark0 + 4}, {Ch('5'), cmSetMark0 + 5},
    {Ch('6'), cmSetMark0 + 6}, {Ch('7'), cmSetMark0 + 7}, {Ch('8'), cmSetMark0 + 8},
    {Ch('9'), cmSetMark0 + 9},
    {Ch('B'), cmStartSelect},  {Ch('C'), cmPaste},        {Ch('D'), cmSave},
    {Ch('F'), cmSaveAs},       {Ch('H'), cmHideSelect},   {Ch('K'), cmCopy},
    {Ch('S'), cmSave},         {Ch('T'), cmSelectWord},   {Ch('X'), cmBlockExit},
    {Ch('Y'), cmCut},
};

// Letters stand in the prefix tables as capitals only. A lower-case entry could never match,
// because LookupKey folds the key first.
constexpr KeyEntry kState3[] = {  // Ctrl+O
    {Ch('C'), cmCenterLine}, {Ch('I'), cmTabSettings}, {Ch('R'), cmRightMargin},
    {Ch('W'), cmWordWrap},
};

constexpr KeyEntry kState4[] = {  // Ctrl+J
    {Ch('L'), cmJumpLine},
};

template <std::size_t N>
uint16_t Scan(const KeyEntry (&table)[N], KeyCode key) {
  for (const KeyEntry& e : table) {
    // An entry with a scan code is compared whole, so 0x4B34, the keypad 4 with its digit, is not
    // taken for Left, 0x4B00. A key without a character never matches a character entry.
    bool matches = KeyScan(e.key) != 0 ? e.key == key : KeyChar(e.key) == KeyChar(key) && KeyChar(key) != 0;
    if (matches) return e.command;
  }
  return 0;
}

}  // namespace

uint16_t LookupKey(uint8_t prefix_state, KeyCode key) {
  // State 0 is left out, since control characters are commands of their own there and letters are
  // text to be typed.
  if (prefix_state != 0) {
    uint8_t c = KeyChar(key);
    // Ctrl+F arrives as 6 and becomes 'A' + 5 = 'F'. Backspace, which gives 8, is read as H, so
    // Ctrl+Q Backspace deletes to the line's start.
    if (c >= 1 && c <= 26) c = static_cast<uint8_t>('A' + c - 1);
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    // Only the low byte is replaced; the scan code stays in the high byte.
    key = static_cast<KeyCode>((key & 0xFF00) | c);
  }
  switch (prefix_state) {
    case 0: return Scan(kState0, key);
    case 1: return Scan(kState1, key);
    case 2: return Scan(kState2, key);
    case 3: return Scan(kState3, key);
    case 4: return Scan(kState4, key);
    default: return 0;
  }
}

KeyCode KeypadWithShift(KeyCode key, uint8_t shift_state) {
  uint8_t scan = KeyScan(key);
  // Scan code 82, the keypad 0, lies just outside the range and keeps its digit under Shift.
  if ((shift_state & kbShift) != 0 && scan >= 71 && scan <= 81) return static_cast<KeyCode>(key & 0xFF00);
  return key;
}

}  // namespace editor
