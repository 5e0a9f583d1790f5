// Controls and message boxes driven through the headless backend.
#include <gtest/gtest.h>

#include "platform/textui/button.h"
#include "platform/textui/cluster.h"
#include "platform/textui/commands.h"
#include "platform/textui/dialog.h"
#include "platform/textui/history.h"
#include "platform/textui/history_store.h"
#include "platform/textui/input_line.h"
#include "platform/textui/label.h"
#include "platform/textui/list_viewer.h"
#include "platform/textui/message_box.h"
#include "platform/textui/scroll_bar.h"
#include "platform/textui/scroller.h"
#include "platform/textui/static_text.h"
#include "platform/textui/test_app.h"

namespace textui {
namespace {

// The backend is declared before the app that refers to it, so it is built first and destroyed
// last. Each test gets a new fixture and so starts with an empty snapshot.
struct ControlsTest : ::testing::Test {
  HeadlessBackend backend{80, 25};
  TestApp app{backend};
  // The screen as it was when the script first ran dry (while the box was open).
  std::vector<std::string> snapshot;
  // Installs a hook that copies the 25 screen rows at the first idle moment and then feeds the
  // keys that let the modal loop end. Later idle calls do nothing while snapshot has rows, so a
  // test must clear it before using this again. The keys are captured by value because the hook
  // runs after this call has returned.
  void SnapshotThen(std::vector<KeyCode> keys) {
    backend.SetIdleHook([this, keys] {
      if (!snapshot.empty()) return;
      for (int y = 0; y < 25; ++y) snapshot.push_back(app.Row(y));
      for (KeyCode k : keys) backend.PushKey(k);
    });
  }
};

// MessageBox runs its own event loop, so the keys must be waiting before it is called. The code it
// returns shows which button they reached.
TEST_F(ControlsTest, MessageBoxAnswers) {
  struct Case { uint16_t options; std::vector<KeyCode> keys; bool queue_tab; uint16_t answer; };
  const Case cases[] = {
      {mfConfirmation | mfYesNoCancel, {kbEnter}, false, cmYes},        // default: first button
      {mfConfirmation | mfYesNoCancel, {kbEnter}, true, cmNo},          // queued Tab: No
      {mfConfirmation | mfYesNoCancel, {'n'}, false, cmNo},
      {mfConfirmation | mfYesNoCancel, {kbAltY}, false, cmYes},
      {mfConfirmation | mfYesNoCancel, {kbEsc}, false, cmCancel},
      {mfError | mfOKButton, {'k'}, false, cmOK},
      {mfInformation | mfOKButton, {kbEsc}, false, cmCancel},
      {mfConfirmation | mfOKCancel, {kbTab, kbSpace}, false, cmCancel},
  };
  for (const Case& c : cases) {
    for (KeyCode k : c.keys) backend.PushKey(k);
    // The Tab goes into the app's own queue after Enter went to the backend, yet the expected
    // answer is No: a put event is taken before backend keys. Tab moves from Yes to No, and Enter
    // then presses No.
    if (c.queue_tab) app.PutEvent(Event::Key(kbTab));
    EXPECT_EQ(MessageBox("\x03Text", c.options), c.answer) << c.options;
  }
}

TEST_F(ControlsTest, MessageBoxLayoutTitleTextAndButtons) {
  SnapshotThen({kbEsc});
  // The literal is split after \x03 because B is a hex digit and would otherwise become part of
  // the escape. The two \r leave row 10 blank, which puts "second" on row 11.
  MessageBox("\x03" "Backup was successful.\r\rsecond", mfConfirmation | mfYesNoCancel);
  // 40 x 9 centred on the 80 x 24 desktop: columns 20..59, rows 7..15.
  EXPECT_EQ(snapshot[7].substr(20, 40).find(" Confirm "), 15u);
  // The text area starts three cells inside the box, at 20 + 3 = 23, and is 35 wide. The 22
  // characters of text leave 13 blanks, 6 on the left and 7 on the right.
  EXPECT_EQ(snapshot[9].substr(23, 35), "      Backup was successful.       ");
  EXPECT_EQ(snapshot[11].substr(23, 6), "second");
  std::string buttons = snapshot[13];
  size_t yes = buttons.find("Yes"), no = buttons.find("No"), cancel = buttons.find("Cancel");
  EXPECT_TRUE(yes < no && no < cancel) << buttons;
  // A given size.
  snapshot.clear();
  // The cleared snapshot lets the new hook record the second box.
  SnapshotThen({kbEsc});
  MessageBoxSized(70, 11, "x", mfWarning | mfOKButton);
  // A 70 x 11 box on the 80 x 24 desktop starts at (80 - 70) / 2 = 5 and (24 - 11) / 2 = 6, so its
  // far corner is at (74, 16). The cast is needed because a plain char may be signed, and a byte
  // above 0x7F would then compare as negative.
  EXPECT_EQ(static_cast<uint8_t>(snapshot[6][5]), 0xC9);   // corner at (5, 6) on screen
  EXPECT_EQ(static_cast<uint8_t>(snapshot[16][74]), 0xBC);
  EXPECT_NE(snapshot[6].find(" Warning "), std::string::npos);
}

TEST(MessageBox, ClosingTheBoxAnswersCancel) {
  // Where the status line makes Esc the close command, and by the close icon (40 x 9 box at
  // column 20, row 7 of the screen: the icon at columns 23..25).
  HeadlessBackend backend{80, 25};
  // Uses its own app instead of the fixture because the Esc binding has to be given when the app
  // is built. Both the close command and the icon must come back as cmCancel, so a caller needs to
  // check for one answer only.
  TestApp app(backend, {}, {StatusDef{0, 0xFFFF, {{"~Esc~ Close", kbEsc, cmClose}}}});
  backend.PushKey(kbEsc);
  EXPECT_EQ(MessageBox("x", mfConfirmation | mfYesNoCancel), cmCancel);
  backend.PushClick({24, 7});
  EXPECT_EQ(MessageBox("x", mfError | mfOKButton), cmCancel);
}

TEST_F(ControlsTest, MessageBoxShowsInFrontOfAViewRunOverTheWholeProgram) {
  // A dialog over the whole program covering the desktop, as a blackout screen does; a message
  // box asked for from it comes in front of it, where it would be on the desktop.
  Dialog cover(Rect(0, 0, 80, 24), "");
  cover.Insert(std::make_unique<Button>(Rect(1, 1, 12, 3), "~G~o", 400, bfNormal));
  // Zero is not an answer of the box, so the check below fails if the filter never opens one.
  uint16_t answer = 0;
  app.filter = [&](Event& e) {
    if (e.what == evCommand && e.message.command == 400) {
      // The command is cleared before the nested box starts its own loop, so it is finished with
      // here and does not go on to the cover once the box has closed.
      ClearEvent(e);
      SnapshotThen({'n'});
      answer = MessageBox("Go on?", mfConfirmation | mfYesNoCancel);
      // Queued after the box has returned, so that it ends the cover's loop and not the box's.
      app.PutEvent(Event::Command(cmOK));
    }
  };
  backend.PushKey(kbAltG);
  EXPECT_EQ(app.ExecView(cover), cmOK);
  EXPECT_EQ(answer, cmNo);
  // An assert, because indexing an empty snapshot in the next lines would be undefined.
  ASSERT_FALSE(snapshot.empty());
  EXPECT_EQ(snapshot[7].substr(20, 40).find(" Confirm "), 15u);
  EXPECT_EQ(snapshot[9].substr(23, 6), "Go on?");
}

class PasswordLine : public InputLine {
 public:
  using InputLine::InputLine;
  // One star for each character keeps the shown text as long as the real one, so cursor and
  // scrolling positions fit both.
  std::string DisplayText() const override { return std::string(Text().size(), '*'); }
};

TEST_F(ControlsTest, InputLineEditing) {
  struct Case { std::string initial; std::vector<Event> keys; std::string text; int cursor; };
  auto K = [](KeyCode k, uint8_t shift = 0) { return Event::Key(k, shift); };
  // In the fourth row Left drops the selection and stands before d, Back removes c, and Home with
  // Del removes a, leaving "bd" with the cursor at 0. In the fifth, two shifted Lefts select "cd",
  // which Z replaces. In the seventh, Ins turns on overwriting, so X and Y replace a and b.
  const Case cases[] = {
      {"", {K('a'), K('b'), K('c')}, "abc", 3},
      {"old", {K('n')}, "n", 1},                                         // focus selects all
      {"old", {K(kbHome), K('x')}, "xold", 1},
      {"abcd", {K(kbLeft), K(kbBack), K(kbHome), K(kbDel)}, "bd", 0},
      {"abcd", {K(kbEnd), K(kbLeft, kbLeftShift), K(kbLeft, kbLeftShift), K('Z')}, "abZ", 3},
      {"one two", {K(kbEnd), K(kbCtrlLeft), K('X')}, "one Xtwo", 5},
      {"abc", {K(kbHome), K(kbIns), K('X'), K('Y')}, "XYc", 2},
      {"abc", {K(kbCtrlY), K('q')}, "q", 1},
      {"12345678", {K(kbEnd), K('9'), K('0')}, "123456789", 9},         // maximum length 9
  };
  for (const Case& c : cases) {
    // A new dialog and line for each case keep the cursor, selection and insert mode of one case
    // out of the next.
    Dialog d(Rect(0, 0, 40, 8), "T");
    auto* line = d.Insert(std::make_unique<InputLine>(Rect(2, 2, 12, 3), 9));
    line->SetText(c.initial);
    line->SelectAll(true);
    for (const Event& e : c.keys) backend.PushEvent(e);
    backend.PushKey(kbEsc);
    app.GetDesktop()->ExecView(d);
    EXPECT_EQ(line->Text(), c.text) << c.initial;
    EXPECT_EQ(line->CursorPos(), c.cursor) << c.initial;
  }
}

TEST_F(ControlsTest, InputLineSelectsByMouse) {
  Dialog d(Rect(0, 0, 40, 8), "T");
  auto* line = d.Insert(std::make_unique<InputLine>(Rect(2, 2, 20, 3), 40));
  line->SetText("hello world");
  Point o = app.GetDesktop()->MakeGlobal({0, 0});
  // Press on "w" (column 2 + 1 + 6), drag two to the right: "wo" selected, then typed over.
  backend.PushMouse(evMouseDown, {o.x + 9, o.y + 2});
  backend.PushMouse(evMouseMove, {o.x + 11, o.y + 2});
  backend.PushMouse(evMouseUp, {o.x + 11, o.y + 2});
  // The letter replaces the selected "wo", so one character takes the place of two and "hello
  // world" becomes "hello Wrld".
  backend.PushText("W");
  backend.PushKey(kbEsc);
  app.GetDesktop()->ExecView(d);
  EXPECT_EQ(line->Text(), "hello Wrld");
}

TEST_F(ControlsTest, InputLineScrollsAndPasswordHookHidesText) {
  Dialog d(Rect(0, 0, 40, 8), "T");
  auto* line = d.Insert(std::make_unique<InputLine>(Rect(2, 2, 10, 3), 40));
  auto* pw = d.Insert(std::make_unique<PasswordLine>(Rect(2, 4, 14, 5), 10));
  backend.PushText("abcdefghij");
  SnapshotThen({kbTab});
  backend.PushText("");
  // The desktop gets a unique_ptr to an object on the stack, so the dialog must be taken out and
  // released before the test ends, or it would be destroyed twice. For the same reason no check in
  // between may leave the test early, which an ASSERT would do.
  app.GetDesktop()->Insert(std::unique_ptr<Dialog>(&d));
  d.Select();
  pw->SetText("secret");
  app.UpdateScreen();
  Point org = app.GetDesktop()->MakeGlobal({0, 0});
  // Column 3 is the first text cell, after the arrow cell at column 2. Six stars and two blanks
  // fill the eight cells compared.
  EXPECT_EQ(app.Row(org.y + 4).substr(3, 8), "******  ");
  for (int i = 0; i < 10; ++i) {
    // Keys go straight to the line, without an event loop. HandleEvent takes the event by
    // reference and may clear it, so each key needs a variable of its own.
    Event e = Event::Key(CharCode(static_cast<uint8_t>('a' + i)));
    line->HandleEvent(e);
  }
  // 6 cells between the arrows: the end of the text and the cursor after it, with the left arrow.
  EXPECT_EQ(app.Row(org.y + 2).substr(2, 8), "\x11" "fghij  ");
  EXPECT_EQ(app.Screen().cursor, (Point{8, org.y + 2}));  // after the text, 6 cells in
  app.GetDesktop()->Remove(&d).release();
}

TEST_F(ControlsTest, HistoryKeepsTextsOfALineAcrossDialogs) {
  // The history lives outside the dialogs and outlasts a test, so texts left by an earlier test
  // have to go first.
  HistoryClear();
  for (const char* typed : {"dir", "chkdsk"}) {
    Dialog d(Rect(0, 0, 40, 8), "T");
    auto* line = d.Insert(std::make_unique<InputLine>(Rect(2, 2, 20, 3), 40));
    d.Insert(std::make_unique<History>(Rect(20, 2, 23, 3), line, 253));
    backend.PushText(typed);
    backend.PushKey(kbEsc);
    app.GetDesktop()->ExecView(d);
  }
  // The newest text comes first. Both were stored although Esc closed their dialogs, so recording
  // does not depend on OK.
  EXPECT_EQ(HistoryList(253), (std::vector<std::string>{"chkdsk", "dir"}));
  Dialog d(Rect(0, 0, 40, 12), "T");
  auto* line = d.Insert(std::make_unique<InputLine>(Rect(2, 2, 20, 3), 40));
  d.Insert(std::make_unique<History>(Rect(20, 2, 23, 3), line, 253));
  backend.PushKey(kbDown);   // opens the list
  // The list opens on the newest entry, "chkdsk", so one more Down reaches "dir".
  backend.PushKey(kbDown);   // the older entry
  backend.PushKey(kbEnter);
  backend.PushKey(kbEsc);
  app.GetDesktop()->ExecView(d);
  EXPECT_EQ(line->Text(), "dir");
}

// After the history list closes, by a choice or by Esc, the input line has the focus again:
// typed letters go into it and Enter ends the dialog through its default button.
TEST_F(ControlsTest, HistoryListGivesTheFocusBackToItsLine) {
  struct Case { KeyCode close; std::string text; };
  const Case cases[] = {{kbEnter, "lsx"}, {kbEsc, "x"}};
  for (const Case& c : cases) {
    HistoryClear();
    HistoryAdd(253, "ls");
    Dialog d(Rect(0, 0, 40, 12), "T");
    auto* line = d.Insert(std::make_unique<InputLine>(Rect(2, 2, 20, 3), 40));
    d.Insert(std::make_unique<History>(Rect(20, 2, 23, 3), line, 253));
    d.Insert(std::make_unique<Button>(Rect(2, 5, 12, 7), "~O~K", cmOK, bfDefault));
    // If the focus went to this button after the list closed, Enter would return cmCancel and the
    // result check would fail.
    d.Insert(std::make_unique<Button>(Rect(14, 5, 24, 7), "Cancel", cmCancel));
    line->Select();
    backend.PushKey(kbDown);  // opens the list
    backend.PushKey(c.close);
    // End drops any selection, so x is added after the text. Without it a selected "ls" would be
    // replaced and both cases would give "x".
    backend.PushKey(kbEnd);
    backend.PushText("x");
    backend.PushKey(kbEnter);
    uint16_t result = app.GetDesktop()->ExecView(d);
    EXPECT_EQ(result, cmOK) << c.text;
    EXPECT_EQ(line->Text(), c.text);
  }
}

TEST(TextLayout, CentringMarkAndLineBreaks) {
  struct Case { std::string text; int width; std::vector<TextRow> rows; };
  // A centred row starts at half the free width, rounded down: "two" in 7 cells at (7 - 3) / 2 =
  // 2. The mark also holds for rows made by wrapping, so in width 10 "the quick" starts at 0 and
  // "brown" at 2. A word wider than the row is cut, ten letters in width 4 giving 4, 4 and 2.
  const Case cases[] = {
      {"\x03" "ab", 6, {{2, "ab"}}},
      {"one\r\x03two", 7, {{0, "one"}, {2, "two"}}},
      {"a\r\rb", 5, {{0, "a"}, {0, ""}, {0, "b"}}},
      {"the quick brown", 9, {{0, "the quick"}, {0, "brown"}}},
      {"\x03" "the quick brown", 10, {{0, "the quick"}, {2, "brown"}}},
      {"abcdefghij", 4, {{0, "abcd"}, {0, "efgh"}, {0, "ij"}}},
  };
  for (const Case& c : cases) {
    auto rows = LayoutText(c.text, c.width);
    // An assert, because the loop below indexes the expected rows by the actual count.
    ASSERT_EQ(rows.size(), c.rows.size()) << c.text;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].x, c.rows[i].x) << c.text << " row " << i;
      EXPECT_EQ(rows[i].text, c.rows[i].text) << c.text << " row " << i;
    }
  }
}

TEST(TextLayout, ParameterFormatting) {
  struct Case { std::string format; std::vector<FormatParam> params; std::string out; };
  // Numbers are passed as long and texts as std::string, and the conversion in the format must
  // agree with the kind given. In "%5ld/%05d", 42 is padded with three blanks and 7 with four
  // zeros.
  const Case cases[] = {
      {"You have %d DENIAL(s) left", {3L}, "You have 3 DENIAL(s) left"},
      {"Progress    : %-5s|", {std::string("ab")}, "Progress    : ab   |"},
      {"into drive %c.", {long{'A'}}, "into drive A."},
      {"%5ld/%05d", {42L, 7L}, "   42/00007"},
      {"%s and %d", {}, " and "},                        // missing parameters show nothing
      {"%d", {std::string("x")}, ""},                     // mistyped too
      {"100%%", {}, "100%"},
      {"%.2s", {std::string("abc")}, "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatParams(c.format, c.params), c.out) << c.format;
}

TEST_F(ControlsTest, ButtonsDefaultFocusBroadcastAndNoFocus) {
  struct Listener : Dialog {
    using Dialog::Dialog;
    std::vector<uint16_t> broadcasts;
    void HandleEvent(Event& e) override {
      // Noted before the base handles the event, which may clear it. The limit of 1000 leaves out
      // the framework's own broadcasts, whose numbers are below 100.
      if (e.what == evBroadcast && e.message.command >= 1000) broadcasts.push_back(e.message.command);
      Dialog::HandleEvent(e);
    }
  };
  Listener d(Rect(0, 0, 50, 10), "T");
  d.Insert(std::make_unique<Button>(Rect(2, 2, 12, 4), "O~K~", cmOK, bfDefault));
  d.Insert(std::make_unique<Button>(Rect(14, 2, 24, 4), "~N~o", cmNo));
  auto* digit = d.Insert(std::make_unique<Button>(Rect(26, 2, 30, 4), "~7~", 1007, bfBroadcast | bfNoFocus));
  EXPECT_FALSE(digit->options_ & ofSelectable);
  Point o = app.GetDesktop()->MakeGlobal({0, 0});
  // Column 27 lies within the button's columns 26 to 29. The click and the key each send 1007
  // once, which gives the two entries expected below, and neither ends the dialog.
  backend.PushClick({o.x + 27, o.y + 2});   // the broadcast button acts on a click
  backend.PushKey('7');                     // and on its letter
  backend.PushKey(kbEnter);                 // the default button
  EXPECT_EQ(app.GetDesktop()->ExecView(d), cmOK);
  EXPECT_EQ(d.broadcasts, (std::vector<uint16_t>{1007, 1007}));
  // A focused button takes the default role: Tab to No, then Enter.
  backend.PushKey(kbTab);
  backend.PushKey(kbEnter);
  EXPECT_EQ(app.GetDesktop()->ExecView(d), cmNo);
  // A disabled command disables its button.
  View::DisableCommand(cmNo);
  backend.PushKey('n');
  backend.PushKey(kbEsc);
  EXPECT_EQ(app.GetDesktop()->ExecView(d), cmCancel);
  // The set of enabled commands is shared by all views, so cmNo is enabled again for the tests
  // that follow.
  View::EnableCommand(cmNo);
}

TEST_F(ControlsTest, ClustersAndLabels) {
  Dialog d(Rect(0, 0, 50, 12), "T");
  auto* boxes = d.Insert(std::make_unique<CheckBoxes>(
      Rect(2, 2, 30, 4), std::vector<std::string>{"~C~ase sensitive", "~W~hole words only"}));
  auto* radio = d.Insert(std::make_unique<RadioButtons>(
      Rect(2, 6, 30, 9), std::vector<std::string>{"~O~ne", "~T~wo", "T~h~ree"}));
  d.Insert(std::make_unique<Label>(Rect(2, 5, 12, 6), "~R~adio", radio));
  // The boxes start with the focus and value 0. Space sets bit 0, giving 1, the first w sets bit
  // 1, giving 3, and the second takes it back to 1. Alt+C then clears bit 0 and brings the focus
  // back from the radio buttons, hence 0 and boxes as the current view. Two Downs take the radio
  // value from 0 to 2.
  backend.PushKey(kbSpace);        // case sensitive on
  backend.PushKey('w');            // plain hot letter while focused
  backend.PushKey('w');            // and off again
  backend.PushKey(kbAltR);         // the label focuses the radio buttons
  backend.PushKey(kbDown);         // radio buttons press as they move
  backend.PushKey(kbDown);
  backend.PushKey(kbAltC);         // Alt+hot letter from elsewhere toggles case
  backend.PushKey(kbEsc);
  app.GetDesktop()->ExecView(d);
  EXPECT_EQ(boxes->Value(), 0u);
  EXPECT_EQ(radio->Value(), 2u);
  EXPECT_EQ(d.Current(), boxes);
}

TEST_F(ControlsTest, ListBoxKeysMouseAndSelection) {
  struct Listener : Dialog {
    using Dialog::Dialog;
    int selected = -1;
    void HandleEvent(Event& e) override {
      Dialog::HandleEvent(e);
      // Read after the base has passed the event on, and matched by command, so the number kept is
      // the item focused at the moment of selection.
      if (e.what == evBroadcast && e.message.command == cmListItemSelected)
        selected = static_cast<ListViewer*>(e.message.info)->Focused();
    }
  };
  Listener d(Rect(0, 0, 40, 12), "T");
  auto* bar = d.Insert(std::make_unique<ScrollBar>(Rect(21, 2, 22, 6)));
  auto* list = d.Insert(std::make_unique<ListBox>(Rect(2, 2, 21, 6), 1, bar));
  std::vector<std::string> items;
  for (int i = 0; i < 10; ++i) items.push_back("item" + std::to_string(i));
  list->SetItems(items);
  backend.PushKey(kbDown);
  backend.PushKey(kbPgDn);         // 4 rows: 1 + 4
  backend.PushKey(kbEnter);
  backend.PushKey(kbEsc);
  app.GetDesktop()->ExecView(d);
  EXPECT_EQ(d.selected, 5);
  // Item 5 has to be visible in four rows, and as the last of them it makes the top item 5 - 3 =
  // 2.
  EXPECT_EQ(list->TopItem(), 2);
  EXPECT_EQ(bar->Value(), 5);
  Point o = app.GetDesktop()->MakeGlobal({0, 0});
  backend.PushMouse(evMouseDown, {o.x + 5, o.y + 3}, mbLeftButton, true);  // double click row 1
  backend.PushKey(kbEsc);
  app.GetDesktop()->ExecView(d);
  // The list starts at row 2 of the dialog, so the click at row 3 hits its second row: top item 2
  // + 1 = 3.
  EXPECT_EQ(d.selected, 3);
  backend.PushKey(kbCtrlPgDn);
  backend.PushKey(kbEsc);
  app.GetDesktop()->ExecView(d);
  EXPECT_EQ(list->Focused(), 9);
}

}  // namespace
}  // namespace textui

namespace textui {
namespace {

// Passes when nothing crashes or hangs. Each control has no width and no height, so any division
// by a size or loop stepping by one is put to the test, and the radio buttons have no items
// either.
TEST_F(ControlsTest, EveryControlSurvivesAZeroSizeArea) {
  Dialog d(Rect(0, 0, 40, 10), "T");
  Rect zero(1, 1, 1, 1);
  auto* line = d.Insert(std::make_unique<InputLine>(zero, 10));
  d.Insert(std::make_unique<Button>(zero, "~O~K", cmOK));
  d.Insert(std::make_unique<StaticText>(zero, "\x03text\rmore"));
  d.Insert(std::make_unique<ParamText>(zero, "%d"));
  d.Insert(std::make_unique<Label>(zero, "~L~abel", line));
  d.Insert(std::make_unique<CheckBoxes>(zero, std::vector<std::string>{"~A~", "~B~"}));
  d.Insert(std::make_unique<RadioButtons>(zero, std::vector<std::string>{}));
  auto* bar = d.Insert(std::make_unique<ScrollBar>(zero));
  auto* list = d.Insert(std::make_unique<ListBox>(zero, 2, bar));
  list->SetItems({"x", "y"});
  d.Insert(std::make_unique<History>(zero, line, 7));
  for (KeyCode k : {kbTab, CharCode('a'), kbDown, kbUp, kbSpace, kbPgDn, kbEnd, kbHome, kbLeft, kbRight,
                    kbBack, kbDel, kbTab, kbDown, kbEnter, kbTab, kbSpace})
    backend.PushKey(k);
  backend.PushClick({1, 1});
  // Two are queued because the first may be used up by a history list that is still open, and the
  // dialog needs one to end.
  backend.PushKey(kbEsc);
  backend.PushKey(kbEsc);
  app.GetDesktop()->ExecView(d);
  app.Repaint();
  SUCCEED();
}

}  // namespace
}  // namespace textui

namespace textui {
namespace {

TEST_F(ControlsTest, ScrollerFollowsKeysBarsAndHeldArrows) {
  Window w(Rect(0, 0, 30, 12), "S", 1);
  ScrollBar* v = w.StandardScrollBar(true);
  ScrollBar* h = w.StandardScrollBar(false);
  auto* s = w.Insert(std::make_unique<Scroller>(w.InteriorRect(), h, v));
  s->SetLimit(100, 50);  // 28 x 10 visible
  app.GetDesktop()->Insert(std::unique_ptr<Window>(&w));
  s->Select();
  struct Case { std::vector<Event> events; Point delta; };
  // Positions carry over from case to case. The view is 28 x 10, so the furthest offset is 100 -
  // 28 = 72 across and 50 - 10 = 40 down. A page adds 9 to the 2 reached before, giving 11, and
  // the three arrow steps go from 40 to 37.
  const Case cases[] = {
      {{Event::Key(kbDown), Event::Key(kbDown)}, {0, 2}},
      {{Event::Key(kbPgDn)}, {0, 11}},                       // a page is the height less one
      {{Event::Key(kbCtrlPgDn)}, {0, 40}},                   // limit less the height
      {{Event::Key(kbEnd), Event::Key(kbHome)}, {0, 40}},
      {{Event::Key(kbEnd)}, {72, 40}},
      // A press on the up arrow and two repeats while it is held.
      {{Event::Mouse(evMouseDown, {29, 1}, mbLeftButton), Event::Mouse(evMouseAuto, {29, 1}, mbLeftButton),
        Event::Mouse(evMouseAuto, {29, 1}, mbLeftButton), Event::Mouse(evMouseUp, {29, 1}, mbLeftButton)},
       {72, 37}},
  };
  for (const Case& c : cases) {
    for (const Event& e : c.events) backend.PushEvent(e);
    // Ends Run once the events of this case have been handled, so that the offset can be checked
    // before the next case.
    backend.PushEvent(Event::Command(cmQuit));
    app.Run();
    EXPECT_EQ(s->Delta(), c.delta);
  }
  EXPECT_EQ(v->Value(), 37);
  EXPECT_EQ(h->Value(), 72);
  s->SetLimit(10, 5);  // smaller than the view: back to the start
  EXPECT_EQ(s->Delta(), (Point{0, 0}));
  // The window is on the stack, so ownership is taken back from the desktop and let go before w is
  // destroyed.
  app.GetDesktop()->Remove(&w).release();
}

}  // namespace
}  // namespace textui
