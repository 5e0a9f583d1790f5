// Terminal bytes to BIOS key codes and mouse events.
#include "platform/textui/input_decoder.h"

#include <gtest/gtest.h>

namespace textui {
namespace {

// Each call starts a fresh decoder, so no state leaks from one case to the next. The Timeout call
// at the end turns a lone ESC into Esc and drops an unfinished sequence, so the result is final.
std::vector<Event> Decode(const std::string& bytes, uint64_t now = 1000) {
  InputDecoder d;
  std::vector<Event> out;
  d.Feed(bytes, now, out);
  d.Timeout(now + InputDecoder::kEscapeDelayMs, out);
  return out;
}

// Keeps key-down events only, so a test can compare plain lists of codes.
std::vector<KeyCode> Keys(const std::string& bytes) {
  std::vector<KeyCode> k;
  for (const Event& e : Decode(bytes))
    if (e.what == evKeyDown) k.push_back(e.key.code);
  return k;
}

// Each case must give exactly one key. Modifier numbers are 1 plus a bit sum (Shift 1, Alt 2, Ctrl
// 4), so 5 is Ctrl. Code 109 is 'm', so 27;5;109 gives 0x320D where a bare "\r" gives 0x1C0D.
TEST(InputDecoder, KeysToBiosCodes) {
  struct Case { std::string bytes; KeyCode key; };
  // The literal "\x1b" "1" is split because a hex escape takes every hex digit that follows and
  // would swallow the 1.
  const Case cases[] = {
      {"a", 0x1E61}, {"A", 0x1E41}, {"\r", kbEnter}, {"\t", kbTab}, {"\x7f", kbBack},
      {"\x08", kbBack}, {"\x0d", 0x1C0D}, {"\x11", kbCtrlQ}, {"\x04", kbCtrlD},
      {"\x1b", kbEsc}, {"\x1bx", kbAltX}, {"\x1bq", kbAltQ}, {"\x1b" "1", kbAlt1},
      {"\x1bOP", kbF1}, {"\x1b[11~", kbF1}, {"\x1bOS", kbF4}, {"\x1b[15~", kbF5},
      {"\x1b[21~", kbF10}, {"\x1b[24~", kbF12},
      {"\x1b[15;5~", kbCtrlF5}, {"\x1b[15;2~", kbShiftF5}, {"\x1b[1;3P", kbAltF1},
      {"\x1b[1;3S", kbAltF4}, {"\x1b[1;2Q", kbShiftF2}, {"\x1bO5R", kbCtrlF3},
      {"\x1b[A", kbUp}, {"\x1bOB", kbDown}, {"\x1b[1;5D", kbCtrlLeft}, {"\x1b[1;5C", kbCtrlRight},
      {"\x1b[H", kbHome}, {"\x1b[F", kbEnd}, {"\x1b[5~", kbPgUp}, {"\x1b[6;5~", kbCtrlPgDn},
      {"\x1b[2~", kbIns}, {"\x1b[3~", kbDel}, {"\x1b[2;2~", kbShiftIns}, {"\x1b[3;2~", kbShiftDel},
      {"\x1b[2;5~", kbCtrlIns}, {"\x1b[3;5~", kbCtrlDel}, {"\x1b[Z", kbShiftTab},
      // modifyOtherKeys and CSI u keep Ctrl+M, Ctrl+I, Ctrl+H apart from Enter, Tab, Backspace.
      {"\x1b[27;5;109~", 0x320D}, {"\x1b[27;5;105~", 0x1709}, {"\x1b[27;5;104~", 0x2308},
      {"\x1b[109;5u", 0x320D}, {"\x1b[27;3;120~", kbAltX}, {"\x1b[120;3u", kbAltX},
      {"\x1b[27;2;9~", kbShiftTab}, {"\x1b[13;5u", kbCtrlEnter}, {"\x1b[27u", kbEsc},
      {"\x1b[27;2;65~", 0x1E41}, {"\x1b[27;5;119~", kbCtrlW},
      // UTF-8 to code page 437.
      {"\xc3\xa9", 0x0082}, {"\xe2\x96\x91", 0x00B0},
  };
  for (const Case& c : cases) {
    auto k = Keys(c.bytes);
    // ASSERT ends the test here, so k[0] below is never read from an empty list. PrintToString
    // makes the control bytes readable in the message.
    ASSERT_EQ(k.size(), 1u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(k[0], c.key) << testing::PrintToString(c.bytes);
  }
}

// There is no separate code for Shift+Right, so the shift bits are the only sign of it. InputLine
// relies on them to extend its selection.
TEST(InputDecoder, ShiftStateComesWithTheKey) {
  InputDecoder d;
  std::vector<Event> out;
  d.Feed("\x1b[1;2C", 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.code, kbRight);
  EXPECT_TRUE(out[0].key.shift & kbShift);
  EXPECT_TRUE(d.ShiftState() & kbShift);
}

TEST(InputDecoder, UnknownAndBrokenSequencesAreDropped) {
  // Unknown finals, private replies, focus reports, pastes of nothing: all gone; what follows
  // is decoded as usual.
  EXPECT_EQ(Keys("\x1b[99;9y" "a"), (std::vector<KeyCode>{0x1E61}));
  EXPECT_EQ(Keys("\x1b[?1;2c" "b"), (std::vector<KeyCode>{0x3062}));
  EXPECT_EQ(Keys("\x1b[I\x1b[O" "\x1b[200~"), (std::vector<KeyCode>{}));
  // 0x01 cannot be part of a CSI sequence: the sequence goes, but the byte itself still counts as
  // Ctrl+A.
  EXPECT_EQ(Keys("\x1b[" "\x01"), (std::vector<KeyCode>{kbCtrlA}));  // the odd byte is read on
  // 0x80 is a continuation byte without a lead byte, and 0xff never occurs in UTF-8.
  EXPECT_EQ(Keys("\x80\xff"), (std::vector<KeyCode>{}));
  // A parameter of 100 digits is beyond any integer type. Only the last key is checked: the x
  // after the sequence must still arrive.
  EXPECT_EQ(Keys(std::string("\x1b[") + std::string(100, '1') + "~x").back(), 0x2D78);
}

TEST(InputDecoder, SequencesSplitAcrossReadsAndLoneEscape) {
  InputDecoder d;
  std::vector<Event> out;
  d.Feed("\x1b[1", 0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.Waiting());
  // Completes ESC [ 1 to ESC [ 15;5~, which is Ctrl+F5.
  d.Feed("5;5~", 5, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.code, kbCtrlF5);
  out.clear();
  d.Feed("\x1b", 10, out);
  EXPECT_TRUE(out.empty());
  // 90 ms after the ESC was fed, well past the 40 ms escape delay.
  d.Timeout(100, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.code, kbEsc);
}

// SGR reports count from 1, so 12;6 is the point 11,5. The final M is a press or motion, m a
// release; 32 added to the button number marks motion.
TEST(InputDecoder, MousePressReleaseMoveAndDoubleClick) {
  InputDecoder d;
  std::vector<Event> out;
  d.Feed("\x1b[<0;12;6M", 1000, out);      // left press at column 11, row 5
  d.Feed("\x1b[<32;13;6M", 1010, out);     // drag
  d.Feed("\x1b[<0;12;6m", 1020, out);      // release
  d.Feed("\x1b[<0;12;6M", 1100, out);      // press again soon at the same place...
  d.Feed("\x1b[<0;12;6m", 1110, out);
  // Only 100 ms after the second press, so time and place alone would make it a double click
  // again.
  d.Feed("\x1b[<0;12;6M", 1200, out);      // ...a third press is no double click again
  d.Feed("\x1b[<2;1;1M", 3000, out);       // right button
  d.Feed("\x1b[<64;1;1M", 3001, out);      // wheel: not used
  // Eight reports give seven events, because the wheel report yields none.
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0].what, evMouseDown);
  EXPECT_EQ(out[0].mouse.where, (Point{11, 5}));
  EXPECT_EQ(out[0].mouse.buttons, mbLeftButton);
  EXPECT_EQ(out[1].what, evMouseMove);
  EXPECT_EQ(out[1].mouse.buttons, mbLeftButton);
  EXPECT_EQ(out[2].what, evMouseUp);
  EXPECT_FALSE(out[0].mouse.double_click);
  EXPECT_TRUE(out[3].mouse.double_click);
  EXPECT_FALSE(out[5].mouse.double_click);
  EXPECT_EQ(out[6].mouse.buttons, mbRightButton);
  // The third left press was never released, so both buttons count as held, and the wheel report
  // changes nothing.
  EXPECT_EQ(d.ButtonsHeld(), mbLeftButton | mbRightButton);
}

}  // namespace
}  // namespace textui
