/*
 * Drives a whole notepad window inside a headless program and checks the result on the screen, in
 * the editor and on the host disk. A test usually sets the memory size and host files first, calls
 * Open, queues steps with the Then functions and calls Run, which plays them whenever the program
 * is idle. Questions are answered from answers_, save_as_name_ and open_name_, and their numbers
 * are recorded in asked_. Some tests put the real dialogs back and type into them.
 */
#include "tools/accessories/notepad_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <deque>
#include <functional>
#include <map>

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_test_fixture.h"
#include "platform/textui/commands.h"
#include "platform/textui/menu_view.h"
#include "platform/textui/scroll_bar.h"
#include "platform/textui/test_app.h"
#include "tools/editor/editor_commands.h"
#include "tools/editor/indicator.h"

namespace accessories {
namespace {

using namespace textui;

// A notepad on the desktop of an 80 x 25 test program over the DOS test drives (C: is the
// current drive). Its questions and dialogs are answered from tables and recorded; steps run
// one after another whenever the program waits for input.
class NotepadWindowTest : public dos::testing::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // Enough for both buffers at full size, 65519 and 21839 bytes; tests of small memory lower it
    // again before they call Open.
    dos::SetMemorySize(655360);
    // Drives are counted from 0 here, which makes 2 drive C:.
    dos::SetCurrentDrive(2);
  }
  void TearDown() override {
    // window_ is a borrowed pointer; the desktop inside app_ owns the window, so the pointer is
    // dropped before the program goes.
    window_ = nullptr;
    app_.reset();
    ::unsetenv("KIRVA_LPT1");
    // The figure outlives the fixture, so a test that lowered it must not pass it on to the next
    // one.
    dos::SetMemorySize(655360);
    DosTest::TearDown();
  }

  // A fresh program (and screen) for each window.
  void StartProgram() {
    window_ = nullptr;
    // The program works on a reference to the backend, so the old program has to be gone before
    // backend_ is replaced below.
    app_.reset();
    backend_ = std::make_unique<HeadlessBackend>(80, 25);
    backend_->SetIdleHook([this] { NextStep(); });
    app_ = std::make_unique<TestApp>(*backend_);
  }
  NotepadWindow& Open() {
    StartProgram();
    // The buffers are sized during this call; changing the memory figure afterwards has no effect
    // on the window.
    std::unique_ptr<NotepadWindow> window = NewNotepadWindow(app_->GetDesktop()->GetExtent());
    EXPECT_NE(window, nullptr);
    window_ = app_->GetDesktop()->Insert(std::move(window));
    NotepadEditor& ed = *window_->editor();
    // Number and file name are noted before the answer is chosen, so cancelled questions are
    // recorded too. An empty save_as_name_ cancels Save as, and a question without an entry in
    // answers_ gets cmOK.
    ed.dialog = [this](int number, editor::DialogRequest& request) -> uint16_t {
      asked_.push_back(number);
      asked_names_.push_back(request.file_name);
      if (number == editor::edSaveAs) {
        if (save_as_name_.empty()) return cmCancel;
        request.file_name = save_as_name_;
        return cmOK;
      }
      auto answer = answers_.find(number);
      return answer != answers_.end() ? answer->second : cmOK;
    };
    // open_name_ is read when the editor asks, not now, so a step can change it between two
    // openings.
    ed.choose_file_to_open = [this] { return open_name_; };
    ed.inform = [this](const std::string& text) { informed_.push_back(text); };
    return *window_;
  }
  NotepadEditor& Editor() { return *window_->editor(); }

  // Steps are stored and run later. Those that capture locals by reference depend on Run being
  // called before the test function returns.
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void ThenKey(KeyCode key) { Then([this, key] { backend_->PushKey(key); }); }
  void ThenText(const std::string& text) { Then([this, text] { backend_->PushText(text); }); }
  void ThenCommand(uint16_t command) { Then([this, command] { backend_->PushEvent(Event::Command(command)); }); }
  void Run() {
    app_->Run();
    // Steps left over mean that the program ended before its script did, and checks inside those
    // steps would have been skipped silently.
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " steps never ran";
  }
  std::string Row(int y) { return app_->Row(y); }

  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<TestApp> app_;
  NotepadWindow* window_ = nullptr;
  std::map<int, uint16_t> answers_;
  std::vector<int> asked_;
  std::vector<std::string> asked_names_;
  std::vector<std::string> informed_;
  std::string save_as_name_;
  std::string open_name_;

 private:
  void NextStep() {
    // An empty queue closes the backend, which ends Run; the program and an open window stay alive
    // for the checks that follow.
    if (steps_.empty()) {
      backend_->Close();
      return;
    }
    auto step = std::move(steps_.front());
    // Taken off the queue before it runs, because a step may open a dialog whose own waiting loop
    // calls NextStep again and would otherwise start the same step twice.
    steps_.pop_front();
    step();
  }
  std::deque<std::function<void()>> steps_;
};

TEST_F(NotepadWindowTest, LaysOutTheWindowItsMenuBarIndicatorAndScrollBars) {
  NotepadWindow& window = Open();
  // With no steps queued this draws the screen once and ends.
  Run();
  // The test desktop covers rows 0..23: the window leaves one row free above and below.
  EXPECT_EQ(window.GetBounds(), Rect(0, 1, 80, 23));
  EXPECT_EQ(window.Title(), "Untitled");
  EXPECT_EQ(window.help_ctx_, hcNotepad);
  EXPECT_EQ(window.flags_, wfMove | wfGrow | wfClose | wfZoom);
  EXPECT_EQ(window.grow_mode_, gfGrowHiX | gfGrowHiY);
  Point min, max;
  window.SizeLimits(min, max);
  EXPECT_EQ(min.x, kNotepadMinWidth);
  EXPECT_EQ(window.GetPalette(), Palette("\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x02\x03\x04\x05\x06\x07"));

  MenuBar* bar = nullptr;
  std::vector<ScrollBar*> bars;
  editor::Indicator* indicator = nullptr;
  // The views are found by their type, since the window hands out just its editor and clipboard.
  for (View* v : window.Subviews()) {
    if (auto* b = dynamic_cast<MenuBar*>(v)) bar = b;
    if (auto* s = dynamic_cast<ScrollBar*>(v)) bars.push_back(s);
    if (auto* i = dynamic_cast<editor::Indicator*>(v)) indicator = i;
  }
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetBounds(), Rect(1, 1, 79, 2));
  // Drawn in the application's menu colours, like the program's own menu bar.
  EXPECT_EQ(bar->GetColor(1), app_->PaletteEntry(2));
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->GetBounds(), Rect(2, 21, 16, 22));
  ASSERT_EQ(bars.size(), 2u);
  for (ScrollBar* s : bars) {
    // The vertical bar starts below the menu bar, and the horizontal one at column 20, clear of
    // the indicator that ends at 16.
    EXPECT_EQ(s->GetBounds(), s->Vertical() ? Rect(79, 2, 80, 21) : Rect(20, 21, 78, 22));
  }
  EXPECT_EQ(Editor().GetBounds(), Rect(1, 2, 79, 21));
  EXPECT_TRUE(Editor().WordWrap());
  // The editor is 78 columns wide, from 1 to 79, and the margin is one less.
  EXPECT_EQ(Editor().RightMargin(), 77);
  EXPECT_EQ(window.Current(), &Editor());

  const std::vector<std::pair<std::string, uint16_t>> menus = {
      {"~F~ile", 3100}, {"~E~dit", 3106}, {"~S~earch", 3112}, {"~O~ptions", 3116}};
  ASSERT_EQ(bar->GetMenu().items.size(), menus.size());
  for (std::size_t i = 0; i < menus.size(); ++i) {
    EXPECT_EQ(bar->GetMenu().items[i].name, menus[i].first);
    EXPECT_EQ(bar->GetMenu().items[i].help_ctx, menus[i].second);
  }
  // The window begins in screen row 1 and its bar lies one row inside the frame, hence row 2.
  EXPECT_NE(Row(2).find(" File  Edit  Search  Options"), std::string::npos) << Row(2);
}

TEST_F(NotepadWindowTest, MenuKeysReachTheEditorAndItsFileCommands) {
  const MenuItem* found = nullptr;
  NotepadWindow& window = Open();
  struct Key {
    KeyCode key;
    uint16_t command;
  } keys[] = {{kbF3, editor::cmOpen},         {kbF2, editor::cmSave},
              {kbAltX, cmClose},              {kbShiftDel, editor::cmCut},
              {kbCtrlIns, editor::cmCopy},    {kbShiftIns, editor::cmPaste},
              {kbCtrlDel, editor::cmClear},   {kbCtrlM, editor::cmRightMargin},
              {kbCtrlW, editor::cmWordWrap},  {kbCtrlB, editor::cmReformatParagraph},
              {kbCtrlT, editor::cmReformatDocument}};
  // Each key is in the menu with its command (disabled items give no command while disabled).
  std::map<KeyCode, uint16_t> in_menu;
  for (View* v : window.Subviews()) {
    auto* bar = dynamic_cast<MenuBar*>(v);
    if (bar == nullptr) continue;
    for (const MenuItem& menu : bar->GetMenu().items) {
      for (const MenuItem& item : menu.submenu->items) {
        // Separators and items without a hot key carry 0 and are left out of the map.
        if (item.key != 0) in_menu[item.key] = item.command;
      }
    }
    found = &bar->GetMenu().items[0].submenu->items[2];
  }
  for (const Key& k : keys) EXPECT_EQ(in_menu[k.key], k.command) << std::hex << k.key;
  // Equal counts rule out a hot key in the menu that the table above does not list.
  EXPECT_EQ(in_menu.size(), std::size(keys));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "~S~ave");
  EXPECT_EQ(found->help_ctx, 3103);
  // F2 on an untitled text asks for a name; F3 for a file.
  MakeHostFile("c/note.txt", "hello\r\n");
  open_name_ = "C:\\NOTE.TXT";
  ThenText("x");
  // save_as_name_ is still empty, so the Save as question is recorded and then cancelled, and
  // nothing is written.
  ThenKey(kbF2);
  ThenKey(kbF3);
  Run();
  EXPECT_EQ(asked_, std::vector<int>{editor::edSaveAs});
  EXPECT_EQ(window.Title(), "C:\\NOTE.TXT");
  EXPECT_EQ(Editor().Text(), "hello\r\n");
}

TEST_F(NotepadWindowTest, BufferSizesFollowTheFreeMemoryFigure) {
  dos::SetMemorySize(100000);
  NotepadWindow& window = Open();
  // (100000 - 20480) / 2 = 39760, and a third of that, rounded down, is the 13253 expected for the
  // clipboard.
  EXPECT_EQ(Editor().BufferSize(), 39760);
  ASSERT_NE(window.clipboard(), nullptr);
  EXPECT_EQ(window.clipboard()->BufferSize(), 13253);
  EXPECT_EQ(editor::Editor::clipboard, window.clipboard());
  // The buffers are taken from the figure while the window lives.
  EXPECT_EQ(dos::FreeMemory(), 100000u - 39760u - 13253u);
  bool closed = false;
  window.closed = [&] { closed = true; };
  // Closing destroys the window during Run, so from then on neither `window` nor window_ may be
  // used; the checks below look at the flag, the memory figure and the shared pointer.
  ThenCommand(cmClose);
  Run();
  EXPECT_TRUE(closed);
  EXPECT_EQ(dos::FreeMemory(), 100000u);
  EXPECT_EQ(editor::Editor::clipboard, nullptr);
}

TEST_F(NotepadWindowTest, TooLittleMemoryGivesNoWindow) {
  // Less than the 20480 bytes held back, so both sizes come out as 0.
  dos::SetMemorySize(20000);
  // Open is no use here, because it expects to get a window.
  StartProgram();
  std::unique_ptr<NotepadWindow> window;
  bool asked = false;
  std::string shown;
  Then([&] {
    // `window` is null from the start, so the flag is needed to show that the call was made at
    // all.
    asked = true;
    // Does not return until the message box is closed; the next step runs nested inside this one.
    window = NewNotepadWindow(app_->GetDesktop()->GetExtent());
  });
  Then([&] {  // while the message box is up
    for (int y = 0; y < 25; ++y) shown += Row(y);
    backend_->PushKey(kbEnter);
  });
  Run();
  EXPECT_TRUE(asked);
  EXPECT_EQ(window, nullptr);
  EXPECT_NE(shown.find("Not enough memory"), std::string::npos) << shown;
}

TEST_F(NotepadWindowTest, AMissingFileGivesAnEmptyUntitledText) {
  NotepadWindow& window = Open();
  ThenText("old text");
  Then([&] {
    // A failed load does not fall back to the old state: the typed text and the name are both gone
    // afterwards, and the text counts as unmodified.
    EXPECT_FALSE(Editor().LoadFile("C:\\NONE.TXT"));
  });
  Run();
  EXPECT_EQ(window.Title(), "Untitled");
  EXPECT_EQ(Editor().Text(), "");
  EXPECT_TRUE(Editor().file_name.empty());
  EXPECT_FALSE(Editor().Modified());
}

TEST_F(NotepadWindowTest, AReadOnlyFileIsShownReadOnlyAndSaveDoesNothing) {
  MakeHostFile("c/ro.txt", "fixed\r\n");
  chmod(Host("c/ro.txt").c_str(), 0444);
  NotepadWindow& window = Open();
  open_name_ = "C:\\RO.TXT";
  ThenCommand(editor::cmOpen);
  // Typing is still accepted in a read-only text; it is the save that does nothing.
  ThenText("more ");
  ThenKey(kbF2);
  Run();
  EXPECT_EQ(informed_, std::vector<std::string>{"C:\\RO.TXT\ris a read only file."});
  EXPECT_EQ(window.Title(), "C:\\RO.TXT (ReadOnly)");
  EXPECT_TRUE(Editor().ReadOnly());
  EXPECT_TRUE(Editor().Modified());
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(ReadHostFile("c/ro.txt"), "fixed\r\n");
  EXPECT_NE(dos::GetFileAttributes("C:\\RO.TXT").value & dos::kAttrReadOnly, 0);
  // Closing asks to save; Yes goes to Save as for a read-only file.
  answers_[editor::edSaveModify] = cmYes;
  save_as_name_ = "C:\\COPY.TXT";
  // Called outside Run, which works because both questions are answered from the tables and no
  // input is waited for.
  EXPECT_TRUE(window.Valid(cmClose));
  EXPECT_EQ(asked_, (std::vector<int>{editor::edSaveModify, editor::edSaveAs}));
  // The load left the cursor at the start, so the typed words stand before the old ones.
  EXPECT_EQ(ReadHostFile("c/COPY.TXT"), "more fixed\r\n");
  // Written under a name of its own, the text is read-only no longer.
  EXPECT_EQ(window.Title(), "C:\\COPY.TXT");
  EXPECT_FALSE(Editor().ReadOnly());
}

TEST_F(NotepadWindowTest, TwoSavesLeaveTheFirstVersionInTheBakFile) {
  Open();
  save_as_name_ = "REPORT.TXT";  // expanded to the full path
  ThenText("one");
  ThenKey(kbF2);
  ThenText(" two");
  // By now the text has a name, so this F2 saves without asking; asked_ holds the one question of
  // the first save.
  ThenKey(kbF2);
  Run();
  EXPECT_EQ(asked_, std::vector<int>{editor::edSaveAs});
  EXPECT_EQ(window_->Title(), "C:\\REPORT.TXT");
  EXPECT_EQ(ReadHostFile("c/REPORT.TXT"), "one two");
  EXPECT_EQ(ReadHostFile("c/REPORT.BAK"), "one");
  EXPECT_FALSE(Editor().Modified());
}

TEST_F(NotepadWindowTest, CloseAsksToSaveAnUntitledText) {
  struct Case {
    uint16_t answer;
    bool closes;
    bool written;
  } cases[] = {{cmNo, true, false}, {cmCancel, false, false}, {cmYes, true, true}};
  for (const Case& c : cases) {
    NotepadWindow& window = Open();
    // Open leaves the record alone, and without this front() would show the question of an earlier
    // case.
    asked_.clear();
    answers_[editor::edSaveUntitled] = c.answer;
    save_as_name_ = "C:\\SAVED.TXT";
    ThenText("draft");
    Run();
    // cmNo closes and drops the text, cmCancel keeps the window open, and cmYes goes on to Save as
    // and closes once the file is written.
    EXPECT_EQ(window.Valid(cmClose), c.closes) << c.answer;
    EXPECT_EQ(asked_.front(), editor::edSaveUntitled);
    EXPECT_EQ(HostExists("c/SAVED.TXT"), c.written) << c.answer;
    // Takes the file away before the next case; when there is none, remove just returns false.
    std::filesystem::remove(Host("c/SAVED.TXT"));
    window_ = nullptr;
  }
}

TEST_F(NotepadWindowTest, ClosingANamedModifiedTextNamesTheFile) {
  MakeHostFile("c/a.txt", "a");
  NotepadWindow& window = Open();
  answers_[editor::edSaveModify] = cmYes;
  Then([&] { Editor().LoadFile("C:\\A.TXT"); });
  ThenText("b");
  ThenCommand(cmClose);
  // Starts as true so that the test fails if the step below is never reached.
  bool still_open = true;
  // The closed window is gone by now, so its address is compared but not followed.
  Then([&] { still_open = window_ != nullptr && app_->GetDesktop()->Current() == &window; });
  Run();
  EXPECT_EQ(asked_, std::vector<int>{editor::edSaveModify});
  EXPECT_EQ(asked_names_.front(), "C:\\A.TXT");
  // The answer Yes saved "b" in front of the loaded "a" without asking for a name.
  EXPECT_EQ(ReadHostFile("c/a.txt"), "ba");
  EXPECT_FALSE(still_open);
}

TEST_F(NotepadWindowTest, NewAsksFirstAndEmptiesTheText) {
  MakeHostFile("c/a.txt", "a");
  NotepadWindow& window = Open();
  answers_[editor::edSaveModify] = cmCancel;
  Then([&] { Editor().LoadFile("C:\\A.TXT"); });
  ThenText("b");
  ThenCommand(editor::cmNew);
  Then([&] {
    EXPECT_EQ(Editor().Text(), "ba");  // cancelled
    answers_[editor::edSaveModify] = cmNo;
    // Pushed from inside the step so that the second New is handled after the answer has changed
    // to No.
    backend_->PushEvent(Event::Command(editor::cmNew));
  });
  Run();
  EXPECT_EQ(Editor().Text(), "");
  EXPECT_EQ(window.Title(), "Untitled");
  // Neither the cancelled New nor the one answered with No may write to the file.
  EXPECT_EQ(ReadHostFile("c/a.txt"), "a");
}

TEST_F(NotepadWindowTest, PrintingSendsTheTextAndAFormFeed) {
  ::setenv("KIRVA_LPT1", Host("printer.out").c_str(), 1);
  Open();
  ThenCommand(cmPrint);
  // Checked between the two prints, while the text is still empty, so the form feed stands alone.
  Then([&] { EXPECT_EQ(ReadHostFile("printer.out"), "\f"); });
  ThenText("ab");
  ThenCommand(cmPrint);
  Run();
  EXPECT_EQ(ReadHostFile("printer.out"), "\fab\f");
  EXPECT_EQ(informed_, std::vector<std::string>(2, "Untitled\rprinted successfully."));
  // Without a printer nothing is printed and nothing claims it was.
  ::unsetenv("KIRVA_LPT1");
  // Print is called below without a running script, so no key would be there to answer a
  // critical-error prompt.
  dos::SetCriticalErrorPromptEnabled(false);
  informed_.clear();
  EXPECT_FALSE(Editor().Print());
  // The success message must not follow a print that failed.
  EXPECT_TRUE(informed_.empty());
}

TEST_F(NotepadWindowTest, AnLfOnlyFileOpensLineByLineAndIsSavedWithLfAlone) {
  MakeHostFile("c/unix.txt", "first\nsecond\n");
  Open();
  open_name_ = "C:\\UNIX.TXT";
  ThenKey(kbF3);
  Then([&] {
    // The text ends with a line break, so an empty third line follows the two written ones.
    EXPECT_EQ(Editor().LineCount(), 3);
    // Screen row 3 and column 1 are the editor's first cell: the window starts in row 1, and the
    // editor two rows and one column inside it.
    EXPECT_EQ(Row(3).substr(1, 6), "first ");
    EXPECT_EQ(Row(4).substr(1, 7), "second ");
  });
  ThenKey(kbCtrlPgDn);
  ThenText("third");
  ThenKey(kbEnter);
  ThenKey(kbF2);
  Run();
  // Enter put a CR LF pair into the text, and it is written as a bare LF like the loaded ones.
  EXPECT_EQ(ReadHostFile("c/unix.txt"), "first\nsecond\nthird\n");
  EXPECT_EQ(ReadHostFile("c/unix.bak"), "first\nsecond\n");
}

// A UTF-8 file from Linux shows its letters and is saved in UTF-8, what is typed included; a
// file of code page 437 bytes stays byte for byte.
TEST_F(NotepadWindowTest, AUtf8FileIsShownDecodedAndSavedInUtf8) {
  // The literals are split before "e" because a hex escape takes in all hex digits that follow,
  // and e is one of them.
  MakeHostFile("c/gruss.txt", "Gr\xC3\xBC\xC3\x9F" "e\n");
  MakeHostFile("c/dos437.txt", "Gr\x81\xE1" "e\r\n");
  Open();
  open_name_ = "C:\\GRUSS.TXT";
  ThenKey(kbF3);
  Then([&] {
    // The two-byte UTF-8 letters have become one code page 437 byte each, and the LF has become CR
    // LF.
    EXPECT_EQ(Editor().Text(), "Gr\x81\xE1" "e\r\n");
    EXPECT_EQ(Editor().Encoding(), FileEncoding::kUtf8);
  });
  ThenKey(kbEnd);
  ThenText(" \x82");  // é
  ThenKey(kbF2);
  // Done as a step so that the first F3 still finds the earlier name.
  Then([&] { open_name_ = "C:\\DOS437.TXT"; });
  ThenKey(kbF3);
  ThenKey(kbEnd);
  ThenText("\x82");
  ThenKey(kbF2);
  Run();
  EXPECT_EQ(ReadHostFile("c/gruss.txt"), "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9\n");
  EXPECT_EQ(ReadHostFile("c/gruss.bak"), "Gr\xC3\xBC\xC3\x9F" "e\n");
  // The same typed byte 0x82 that became C3 A9 in the UTF-8 file is written here as it is.
  EXPECT_EQ(ReadHostFile("c/dos437.txt"), "Gr\x81\xE1" "e\x82\r\n");
  EXPECT_EQ(Editor().Encoding(), FileEncoding::kBytes);
}

// A host file whose name DOS cannot hold as it stands (a long name, more than one dot, blanks)
// is listed in "Edit A File" under the alias its directory shows for it, opens, and is saved
// under its own name, with the .BAK beside it.
TEST_F(NotepadWindowTest, AHostFileDosCannotNameOpensUnderItsAliasAndKeepsItsName) {
  struct Case {
    std::string host_name;
    std::string alias;
    std::string backup;  // host name of the .BAK copy
  };
  // The first three host names are all in lower case and so is their backup; the capitals in "Plan
  // 2025.Draft.TXT" keep its alias and .BAK in upper case.
  const Case cases[] = {{"meeting-notes.txt", "MEETIN~1.TXT", "meetin~1.bak"},
                        {"my.notes.txt", "MYNOTE~1.TXT", "mynote~1.bak"},
                        {"long file name.txt", "LONGFI~1.TXT", "longfi~1.bak"},
                        {"Plan 2025.Draft.TXT", "PLAN20~1.TXT", "PLAN20~1.BAK"}};
  for (const Case& c : cases) {
    MakeHostFile("c/" + c.host_name, "agenda\n");
    NotepadWindow& window = Open();
    // Replaces the table answer that Open installed, so the name goes through the real dialog.
    Editor().choose_file_to_open = NotepadEditor::RunOpenFileDialog;
    bool listed = false;
    ThenKey(kbF3);
    Then([&] {
      // All rows are searched, so the test does not depend on where the dialog lists the file.
      for (int y = 0; y < 25; ++y) listed = listed || Row(y).find(c.alias) != std::string::npos;
      backend_->PushText(c.alias);
      backend_->PushKey(kbEnter);
    });
    ThenText("new ");
    ThenKey(kbF2);
    Run();
    EXPECT_TRUE(listed) << c.host_name;
    EXPECT_EQ(window.Title(), "C:\\" + c.alias);
    EXPECT_EQ(ReadHostFile("c/" + c.host_name), "new agenda\n") << c.host_name;
    EXPECT_EQ(ReadHostFile("c/" + c.backup), "agenda\n") << c.host_name;
    // The save must write to the long-named file and not create a second one called like the
    // alias.
    EXPECT_FALSE(HostExists("c/" + c.alias)) << c.host_name;
  }
}

// Save as makes a new host file in the case its name was typed in (a name cut to 8.3 in its
// DOS form); an existing file typed in another case keeps its own name. The title shows the
// DOS form.
TEST_F(NotepadWindowTest, SaveAsMakesTheFileInTheTypedCase) {
  struct Case {
    std::string typed;
    std::string host_name;  // the file written
    std::string title;
  };
  // Longer_Name.text is cut to eight and three characters, LONGER_N.TEX, and then loses its typed
  // case. Keep.txt is on the disk already, so keep.TXT finds it and its spelling stays.
  const Case cases[] = {{"ro2.txt", "ro2.txt", "C:\\RO2.TXT"},
                        {"sub\\Mixed.Txt", "sub/Mixed.Txt", "C:\\SUB\\MIXED.TXT"},
                        {"c:\\sub\\Longer_Name.text", "sub/LONGER_N.TEX", "C:\\SUB\\LONGER_N.TEX"},
                        {"keep.TXT", "Keep.txt", "C:\\KEEP.TXT"}};
  std::filesystem::create_directories(Host("c/sub"));
  MakeHostFile("c/Keep.txt", "old\r\n");
  for (const Case& c : cases) {
    NotepadWindow& window = Open();
    // The real Save as dialog is needed here, because the test is about the case of what is typed
    // into it.
    Editor().dialog = NotepadEditorDialog;
    ThenText("draft");
    ThenCommand(editor::cmSaveAs);
    Then([&] {
      backend_->PushText(c.typed);
      backend_->PushKey(kbEnter);
    });
    Run();
    EXPECT_EQ(ReadHostFile("c/" + c.host_name), "draft") << c.typed;
    EXPECT_EQ(window.Title(), c.title) << c.typed;
    EXPECT_FALSE(Editor().Modified()) << c.typed;
  }
  // Nothing was made under another spelling.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Host("c"))) {
    names.push_back(entry.path().lexically_relative(Host("c")).string());
  }
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // Keep.bak is the one backup, since the other three files did not exist before their save.
  EXPECT_EQ(names, (std::vector<std::string>{"Keep.bak", "Keep.txt", "ro2.txt", "sub", "sub/LONGER_N.TEX",
                                             "sub/Mixed.Txt"}));
  EXPECT_EQ(ReadHostFile("c/Keep.bak"), "old\r\n");
}

// After Ctrl+Q or Ctrl+K, Esc (the close command of the status line) only ends the prefix; a
// menu hot key ends it and does its work; the next letter is typed.
TEST_F(NotepadWindowTest, EscAfterAPrefixKeyOnlyEndsThePrefix) {
  Open();
  save_as_name_ = "C:\\PREFIX.TXT";
  ThenText("x");
  ThenKey(kbCtrlQ);
  // Ends the Ctrl+Q prefix and leaves the window open, so the "r" after it is typed as text and
  // not taken as the second key of a command.
  ThenCommand(cmClose);
  ThenText("r");
  ThenKey(kbCtrlK);
  // Ends the Ctrl+K prefix and saves at once, at a moment when the text is "xr"; the "b" typed
  // next is therefore missing from the file.
  ThenKey(kbF2);
  ThenText("b");
  ThenKey(kbCtrlO);
  ThenKey(kbAltX);  // File Exit: the save question
  Run();
  // The save question has no entry in answers_ and gets cmOK, which neither saves nor closes here,
  // so Editor() can still be used below.
  EXPECT_EQ(asked_, (std::vector<int>{editor::edSaveAs, editor::edSaveModify}));
  EXPECT_EQ(ReadHostFile("c/PREFIX.TXT"), "xr");
  EXPECT_EQ(Editor().Text(), "xrb");
}

TEST_F(NotepadWindowTest, ACrLfFileIsSavedByteForByte) {
  // Holds a tab, trailing blanks, an empty line and a last line without a break that ends in 0x1A,
  // all of which must come through unchanged.
  const std::string bytes = "Tab\there  \r\n\r\nlast line without end\x1A";
  MakeHostFile("c/dos.txt", bytes);
  Open();
  open_name_ = "C:\\DOS.TXT";
  ThenKey(kbF3);
  ThenKey(kbF2);
  Run();
  EXPECT_EQ(Editor().FileLineEnds(), LineEnds::kCrLf);
  EXPECT_EQ(ReadHostFile("c/dos.txt"), bytes);
}

TEST_F(NotepadWindowTest, AFileLargerThanTheBufferIsRefusedAndKeepsNoName) {
  dos::SetMemorySize(100000);  // a buffer of 39760 bytes takes at most 39758
  // One byte over the limit, while the second file meets it exactly.
  MakeHostFile("c/big.txt", std::string(39759, 'x'));
  MakeHostFile("c/fits.txt", std::string(39758, 'x'));
  NotepadWindow& window = Open();
  open_name_ = "C:\\BIG.TXT";
  ThenKey(kbF3);
  Run();
  EXPECT_EQ(asked_, std::vector<int>{editor::edOutOfMemory});
  EXPECT_EQ(Editor().Text(), "");
  // No save can put the empty text over the file.
  EXPECT_EQ(window.Title(), "Untitled");
  EXPECT_EQ(ReadHostFile("c/big.txt"), std::string(39759, 'x'));
  // Run after the refusal, in the same window, which shows that the editor can still take a
  // full-sized file.
  EXPECT_TRUE(Editor().LoadFile("C:\\FITS.TXT"));
  EXPECT_EQ(Editor().TextLength(), 39758);
}

TEST_F(NotepadWindowTest, ALongPathIsKeptWholeAndCtrlKSSavesToIt) {
  // DOS cuts each typed name to 8.3: the host directories hold those names.
  const std::string dirs = "c/first-di/second-d/third-di/fourth-d/fifth";
  MakeHostFile(dirs + "/long.txt", "x");
  const std::string path = "C:\\FIRST-DIRECTORY\\SECOND-DIRECTORY\\THIRD-DIRECTORY\\FOURTH-DIRECTORY\\FIFTH\\LONG.TXT";
  // The title is cut at 80 characters, so a shorter path would leave the checks below without
  // meaning.
  ASSERT_GT(path.size(), 80u);
  NotepadWindow& window = Open();
  Then([&] { EXPECT_TRUE(Editor().LoadFile(path)); });
  ThenText("a");
  ThenKey(kbCtrlK);
  ThenText("s");
  Run();
  EXPECT_EQ(Editor().file_name, path);
  // The start of the path gives way to three dots and the last 77 characters remain; the nine at
  // the end are the backslash and LONG.TXT.
  EXPECT_EQ(window.Title().size(), 80u);
  EXPECT_EQ(window.Title().substr(0, 3), "...");
  EXPECT_EQ(window.Title().substr(80 - 9), "\\LONG.TXT");
  EXPECT_EQ(ReadHostFile(dirs + "/long.txt"), "ax");
  // The file name is known in full, so Ctrl+K S saves without a question although the title shows
  // only part of it.
  EXPECT_TRUE(asked_.empty());
}

TEST_F(NotepadWindowTest, TheRealOpenDialogLoadsTheChosenFile) {
  MakeHostFile("c/pick.txt", "picked\r\n");
  NotepadWindow& window = Open();
  Editor().choose_file_to_open = NotepadEditor::RunOpenFileDialog;
  ThenKey(kbF3);
  bool titled = false;
  uint16_t context = 0;
  Then([&] {
    // Either of two rows will do for the title, so the test does not fix the dialog's exact height
    // on the screen.
    titled = Row(2).find("Edit A File") != std::string::npos || Row(3).find("Edit A File") != std::string::npos;
    // Read while the dialog is open and has the focus; after Run it would be too late.
    context = app_->FocusedHelpCtx();
    backend_->PushText("PICK.TXT");
    backend_->PushKey(kbEnter);
  });
  Run();
  EXPECT_TRUE(titled);
  EXPECT_EQ(context, hcOpenFileDialog);
  EXPECT_EQ(window.Title(), "C:\\PICK.TXT");
  EXPECT_EQ(Editor().Text(), "picked\r\n");
}

}  // namespace
}  // namespace accessories
