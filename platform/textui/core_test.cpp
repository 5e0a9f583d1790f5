// Mechanisms of the view core: focus and Tab order, modal runs, the event fetch, the status
// line per context range, menus, palettes, window dragging and zooming, painting.
#include <gtest/gtest.h>

#include "platform/textui/commands.h"
#include "platform/textui/dialog.h"
#include "platform/textui/test_app.h"
#include "platform/textui/window.h"

namespace textui {
namespace {

// A selectable view that records the keys it gets and can run a nested dialog on F2.
class Probe : public View {
 public:
  explicit Probe(const Rect& r) : View(r) { options_ |= ofSelectable; }
  void HandleEvent(Event& e) override {
    View::HandleEvent(e);
    if (e.what == evKeyDown && e.key.code == kbF2 && on_f2) {
      ClearEvent(e);
      on_f2();
    } else if (e.what == evKeyDown && KeyChar(e.key.code) >= ' ') {
      keys.push_back(static_cast<char>(KeyChar(e.key.code)));
      ClearEvent(e);
    }
  }
  std::string keys;
  std::function<void()> on_f2;
};

struct Fixture : ::testing::Test {
  HeadlessBackend backend{80, 25};
};

TEST_F(Fixture, TabOrderFollowsInsertionAndSkipsUnselectable) {
  TestApp app(backend);
  Dialog d(Rect(0, 0, 40, 10), "T");
  auto* a = d.Insert(std::make_unique<Probe>(Rect(1, 1, 5, 2)));
  d.Insert(std::make_unique<View>(Rect(1, 2, 5, 3)));  // not selectable
  auto* b = d.Insert(std::make_unique<Probe>(Rect(1, 3, 5, 4)));
  auto* c = d.Insert(std::make_unique<Probe>(Rect(1, 4, 5, 5)));
  EXPECT_EQ(d.Current(), a);  // the first selectable view inserted has the focus
  backend.PushKey(kbTab);
  backend.PushKey('x');
  backend.PushKey(kbTab);
  backend.PushKey('y');
  backend.PushKey(kbTab);      // wraps to the first
  backend.PushKey('z');
  backend.PushKey(kbShiftTab); // back to the last
  backend.PushKey('w');
  backend.PushKey(kbEsc);
  EXPECT_EQ(app.GetDesktop()->ExecView(d), cmCancel);
  EXPECT_EQ(b->keys, "x");
  EXPECT_EQ(c->keys, "yw");
  EXPECT_EQ(a->keys, "z");
  EXPECT_EQ(d.Owner(), nullptr);  // inserted for the run only
}

TEST_F(Fixture, ModalRunsEndWithTheirCommand) {
  struct Case { std::vector<Event> script; uint16_t expected; };
  const Case cases[] = {
      {{Event::Key(kbEsc)}, cmCancel},
      {{Event::Command(cmOK)}, cmOK},
      {{Event::Key('a'), Event::Command(cmYes)}, cmYes},
      {{Event::Command(cmNo)}, cmNo},
  };
  for (const Case& c : cases) {
    HeadlessBackend b;
    TestApp app(b);
    for (const Event& e : c.script) b.PushEvent(e);
    Dialog d(Rect(10, 5, 50, 15), "T");
    d.Insert(std::make_unique<Probe>(Rect(1, 1, 5, 2)));
    EXPECT_EQ(app.GetDesktop()->ExecView(d), c.expected);
    EXPECT_FALSE(d.GetState(sfModal));
  }
}

TEST_F(Fixture, EventFetchSeesEveryEventOfNestedModalRuns) {
  TestApp app(backend);
  // The filter turns the letter q into cmCancel wherever it is typed.
  app.filter = [](Event& e) {
    if (e.what == evKeyDown && KeyChar(e.key.code) == 'q') e = Event::Command(cmCancel);
  };
  Dialog outer(Rect(0, 0, 40, 10), "Outer");
  auto* probe = outer.Insert(std::make_unique<Probe>(Rect(1, 1, 5, 2)));
  Dialog inner(Rect(5, 5, 30, 9), "Inner");
  auto* inner_probe = inner.Insert(std::make_unique<Probe>(Rect(1, 1, 5, 2)));
  uint16_t inner_result = 0;
  probe->on_f2 = [&] { inner_result = app.GetDesktop()->ExecView(inner); };
  backend.PushKey(kbF2);
  backend.PushKey('i');  // typed in the inner dialog
  backend.PushKey('q');  // filtered: ends the inner run
  backend.PushKey('o');  // back in the outer dialog
  backend.PushKey('q');
  EXPECT_EQ(app.GetDesktop()->ExecView(outer), cmCancel);
  EXPECT_EQ(inner_result, cmCancel);
  EXPECT_EQ(inner_probe->keys, "i");
  EXPECT_EQ(probe->keys, "o");
  ASSERT_EQ(app.fetched.size(), 5u);
  EXPECT_EQ(app.fetched[2].what, evCommand);
}

TEST_F(Fixture, QueuedEventActsInTheNextModalRun) {
  TestApp app(backend);
  Dialog d(Rect(0, 0, 40, 10), "T");
  d.Insert(std::make_unique<Probe>(Rect(1, 1, 5, 2)));
  auto* second = d.Insert(std::make_unique<Probe>(Rect(1, 2, 5, 3)));
  app.PutEvent(Event::Key(kbTab));
  backend.PushKey(kbEsc);
  app.GetDesktop()->ExecView(d);
  EXPECT_TRUE(app.fetched.front().key.code == kbTab);
  EXPECT_EQ(d.Current(), second);
}

TEST_F(Fixture, StatusLineShowsTheDefinitionOfTheFocusedContext) {
  std::vector<StatusDef> defs = {
      {1, 1, {{"~Esc~ Cancel", 0, cmCancel}}},
      {73, 73, {{"~F4~ Resume", kbF4, cmCancel}, {"", kbAltQ, 299}}},
      {0, 0xFFFF, {{"~F1~ Help", kbF1, 1701}, {"", kbAltQ, 299}}},
  };
  TestApp app(backend, {}, defs);
  EXPECT_EQ(app.Row(24).substr(0, 10), " F1 Help  ");
  Dialog d(Rect(0, 0, 40, 10), "T");
  d.help_ctx_ = 73;
  d.Insert(std::make_unique<Probe>(Rect(1, 1, 5, 2)));
  std::string shown;
  backend.SetIdleHook([&] {
    if (shown.empty()) {
      shown = app.Row(24).substr(0, 12);
      backend.PushKey(kbF4);  // the status key of context 73 ends the run
    }
  });
  EXPECT_EQ(app.GetDesktop()->ExecView(d), cmCancel);
  EXPECT_EQ(shown, " F4 Resume  ");
  // Hidden keys work without being shown; F1 of the outer definition became its command.
  backend.SetIdleHook(nullptr);
  backend.PushKey(kbAltQ);
  backend.PushKey(kbF1);
  backend.PushEvent(Event::Command(cmQuit));
  app.Run();
  EXPECT_EQ(app.commands, (std::vector<uint16_t>{299, 1701}));
}

Menu TestMenu() {
  return Menu{{
      SubMenu(" ~F~ile ", 0, {MenuCommand("~B~ackup", 6033, 0, 165), MenuSeparator(),
                              MenuCommand("E~x~it", cmQuit, kbAltF4, 65288, "Alt+F4")}),
      SubMenu(" ~T~ools ", 0, {MenuCommand("~M~ath", 1500, 0x320D, 68, "Ctrl+M"),
                               MenuCommand("~N~ote pad", 1501, 0x310E, 69, "Ctrl+N")}),
  }};
}

TEST_F(Fixture, MenuKeysChooseCommandsAndShowHelpContexts) {
  TestApp app(backend, TestMenu());
  std::vector<uint16_t> contexts;
  app.filter = [&](Event& e) {
    if (e.what == evKeyDown) contexts.push_back(app.FocusedHelpCtx());
  };
  backend.PushKey(kbAltT);       // opens Tools on Math
  backend.PushKey(kbDown);       // Note pad
  backend.PushKey(kbEnter);
  backend.PushKey(0x320D);       // Ctrl+M with the menus closed
  backend.PushKey(kbF10);        // bar active
  backend.PushKey(kbRight);
  backend.PushKey(kbEsc);
  backend.PushKey(kbAltF);       // File: Backup
  backend.PushKey(kbLeft);       // wraps to Tools
  backend.PushKey('n');          // hot letter of Note pad
  backend.PushEvent(Event::Command(cmQuit));
  app.Run();
  EXPECT_EQ(app.commands, (std::vector<uint16_t>{1501, 1500, 1501}));
  // Alt+T came with the menus closed; Down and Enter inside Tools (Math, then Note pad).
  ASSERT_GE(contexts.size(), 3u);
  EXPECT_EQ(contexts[1], 68);
  EXPECT_EQ(contexts[2], 69);
}

TEST_F(Fixture, AnOpenMenuSeesItsKeysBeforeTheStatusLine) {
  // The status line has Esc, Enter and a letter of its own; in an open menu they move, choose
  // and close, and only with the menus closed do they become the status commands.
  std::vector<StatusDef> defs = {{0, 0xFFFF, {{"~Esc~ Close", kbEsc, 300}, {"", kbEnter, 301},
                                              {"", 'n', 302}, {"~F1~ Help", kbF1, 1701}}}};
  TestApp app(backend, TestMenu(), defs);
  backend.PushKey(kbAltF);  // File opens
  backend.PushKey(kbEsc);   // closes the box; the bar stays active
  backend.PushKey(kbEsc);   // leaves the bar
  backend.PushKey(kbEsc);   // menus closed: the status command
  backend.PushKey(kbAltT);  // Tools
  backend.PushKey('n');     // Note pad by its hot letter
  backend.PushKey(kbAltT);
  backend.PushKey(kbEnter); // Math
  backend.PushKey(kbEnter); // menus closed: the status command
  backend.PushKey(kbAltF);
  backend.PushKey(kbF1);    // a status key in the box: the menus close, then its command
  backend.PushKey(kbF10);
  backend.PushKey(kbF1);    // and in the active bar
  backend.PushKey('n');     // the bar is no longer active: a status key of its own
  backend.PushEvent(Event::Command(cmQuit));
  app.Run();
  EXPECT_EQ(app.commands, (std::vector<uint16_t>{300, 1501, 1500, 301, 1701, 1701, 302}));
}

TEST_F(Fixture, WindowCommandsFollowTheWindowsThatCanTakeThem) {
  TestApp app(backend);
  auto enabled = [&] {
    std::string s;
    for (uint16_t c : {cmClose, cmZoom, cmResize, cmNext, cmPrev}) s += app.IsCommandEnabled(c) ? '1' : '0';
    return s;
  };
  std::vector<std::string> seen;
  app.filter = [&](Event& e) {
    if (e.what == evKeyDown && e.key.code == kbF3) seen.push_back(enabled());
  };
  auto look = [&] {
    backend.PushKey(kbF3);
    backend.PushEvent(Event::Command(cmQuit));
    app.Run();
  };
  look();                                                   // an empty desktop
  auto* w = app.GetDesktop()->Insert(std::make_unique<Window>(Rect(0, 0, 30, 10), "One", 1));
  look();                                                   // one window: nothing to go to
  auto* w2 = app.GetDesktop()->Insert(std::make_unique<Window>(Rect(5, 5, 35, 15), "Two", 2));
  w2->flags_ = wfMove;
  look();                                                   // the front window can only move
  app.GetDesktop()->Destroy(w2);
  app.GetDesktop()->Destroy(w);
  look();                                                   // gone again
  // A dialog run modally decides for itself (no zoom, no next window).
  Dialog d(Rect(0, 0, 30, 8), "D");
  d.Insert(std::make_unique<Probe>(Rect(1, 1, 5, 2)));
  backend.PushKey(kbF3);
  backend.PushKey(kbEsc);
  app.GetDesktop()->ExecView(d);
  EXPECT_EQ(seen, (std::vector<std::string>{"00000", "11100", "00111", "00000", "10100"}));
  // A command the application disabled stays disabled whatever the windows are.
  View::DisableCommand(cmZoom);
  app.GetDesktop()->Insert(std::make_unique<Window>(Rect(0, 0, 30, 10), "One", 1));
  look();
  EXPECT_EQ(seen.back(), "10100");
}

TEST_F(Fixture, AWindowOverTheWholeProgramZoomsToTheDesktopArea) {
  TestApp app(backend, TestMenu());
  Window w(Rect(10, 5, 40, 15), "Over", 0);
  backend.PushKey(kbF3);
  backend.PushKey(kbF3);
  backend.PushEvent(Event::Command(cmClose));
  std::vector<Rect> bounds;
  app.filter = [&](Event& e) {
    if (e.what == evKeyDown && e.key.code == kbF3) {
      bounds.push_back(w.GetBounds());
      e = Event::Command(cmZoom);
    }
  };
  EXPECT_EQ(app.ExecView(w), cmClose);
  bounds.push_back(w.GetBounds());
  // Zoomed it leaves the menu bar (row 0) and the status line (row 24) free; zoomed back it
  // has its old bounds.
  EXPECT_EQ(bounds, (std::vector<Rect>{Rect(10, 5, 40, 15), Rect(0, 1, 80, 24), Rect(10, 5, 40, 15)}));
}

TEST_F(Fixture, MenuByMouseAndDisabledItems) {
  TestApp app(backend, TestMenu());
  View::DisableCommand(6033);
  backend.PushClick({2, 0});                  // File opens
  backend.PushClick({3, 2});                  // Backup is disabled: nothing
  backend.PushMouse(evMouseDown, {3, 4});     // Exit
  backend.PushMouse(evMouseUp, {3, 4});
  app.Run();
  EXPECT_TRUE(app.commands.empty());          // cmQuit ended the run
  EXPECT_EQ(backend.Pending(), 0u);
}

TEST_F(Fixture, PaletteMapsThroughOwnersInEveryMode) {
  TestApp app(backend);
  struct ButtonLike : View {
    using View::View;
    Palette GetPalette() const override { return "\x0A\x0B"; }
  };
  Dialog d(Rect(0, 0, 40, 10), "T");
  auto* v = d.Insert(std::make_unique<ButtonLike>(Rect(1, 1, 5, 2)));
  app.GetDesktop()->Insert(std::unique_ptr<Dialog>(&d));
  EXPECT_EQ(v->GetColor(1), app.PaletteEntry(41));
  EXPECT_EQ(v->GetColor(2), app.PaletteEntry(42));
  EXPECT_EQ(v->GetColor(3), 0xCF);  // past the view's palette
  app.SetPaletteEntry(41, 0x4E);
  EXPECT_EQ(v->GetColor(1), 0x4E);
  app.SetMode(PaletteMode::kMonochrome);
  EXPECT_EQ(v->GetColor(1), app.Palettes().Get(PaletteMode::kMonochrome, 41));
  d.dialog_colors_ = DialogColors::kBlue;
  EXPECT_EQ(v->GetColor(1), app.Palettes().Get(PaletteMode::kMonochrome, 73));
  app.GetDesktop()->Remove(&d).release();
  EXPECT_EQ(app.Palettes().Get(PaletteMode::kColor, 200), 0xCF);
}

struct WindowFixture : Fixture {
  TestApp app{backend};
  Window* w = app.GetDesktop()->Insert(std::make_unique<Window>(Rect(10, 5, 40, 15), "Win", 1));
  void Run() {
    backend.PushEvent(Event::Command(cmQuit));
    app.Run();
  }
};

TEST_F(WindowFixture, MoveAndResizeByKeys) {
  app.PutEvent(Event::Command(cmResize));
  backend.PushKey(kbRight);
  backend.PushKey(kbRight);
  backend.PushKey(kbDown);
  backend.PushKey(kbRight, kbLeftShift);  // grow
  backend.PushKey(kbUp, kbLeftShift);     // shrink
  backend.PushKey(kbEnter);
  Run();
  EXPECT_EQ(w->GetBounds(), Rect(12, 6, 43, 15));
  // Esc puts the window back where the mode started.
  app.PutEvent(Event::Command(cmResize));
  backend.PushKey(kbLeft);
  backend.PushKey(kbLeft, kbLeftShift);
  backend.PushKey(kbEsc);
  Run();
  EXPECT_EQ(w->GetBounds(), Rect(12, 6, 43, 15));
  // Limits: the top edge stays on the desktop, the size stays above the minimum.
  app.PutEvent(Event::Command(cmResize));
  for (int i = 0; i < 10; ++i) backend.PushKey(kbUp);
  for (int i = 0; i < 40; ++i) backend.PushKey(kbLeft, kbLeftShift);
  backend.PushKey(kbEnter);
  Run();
  EXPECT_EQ(w->GetBounds(), Rect(12, 0, 28, 9));
}

TEST_F(WindowFixture, DraggingShowsContextOneAndSingleLines) {
  uint16_t ctx = 0;
  uint8_t corner = 0;
  app.filter = [&](Event& e) {
    if (e.what == evKeyDown && e.key.code == kbLeft) {
      ctx = app.FocusedHelpCtx();
      corner = app.At(w->Origin().x, w->Origin().y).ch;
    }
  };
  app.PutEvent(Event::Command(cmResize));
  backend.PushKey(kbLeft);
  backend.PushKey(kbEnter);
  Run();
  EXPECT_EQ(ctx, hcDragging);
  EXPECT_EQ(corner, 218);                          // single line while dragged
  EXPECT_EQ(app.At(w->Origin().x, w->Origin().y).ch, 201);  // double when active again
}

TEST_F(WindowFixture, MoveResizeZoomAndCloseByMouse) {
  // Dragging the title line moves; dragging the lower right corner resizes.
  backend.PushMouse(evMouseDown, {20, 5});
  backend.PushMouse(evMouseMove, {25, 7});
  backend.PushMouse(evMouseUp, {25, 7});
  backend.PushMouse(evMouseDown, {44, 16});
  backend.PushMouse(evMouseMove, {49, 18});
  backend.PushMouse(evMouseUp, {49, 18});
  Run();
  EXPECT_EQ(w->GetBounds(), Rect(15, 7, 50, 19));
  // The zoom icon toggles between the whole desktop and the old bounds.
  backend.PushClick({46, 7});
  Run();
  EXPECT_EQ(w->GetBounds(), app.GetDesktop()->GetExtent());
  app.PutEvent(Event::Command(cmZoom));
  Run();
  EXPECT_EQ(w->GetBounds(), Rect(15, 7, 50, 19));
  // The close icon.
  backend.PushClick({18, 7});
  Run();
  EXPECT_EQ(app.GetDesktop()->Current(), nullptr);
}

TEST_F(WindowFixture, FramePaintsTitleIconsNumberAndShadow) {
  EXPECT_EQ(app.Row(5).substr(10, 30), "\xC9\xCD[\xFE]\xCD\xCD\xCD\xCD\xCD\xCD\xCD Win \xCD\xCD\xCD\xCD\xCD\xCD""1\xCD[\x18]\xCD\xBB");
  EXPECT_EQ(app.At(40, 6).attr, 0x08);   // shadow right of the window
  EXPECT_EQ(app.At(12, 15).attr, 0x08);  // and below it
  EXPECT_EQ(app.At(11, 15).attr, app.PaletteEntry(1));
  EXPECT_EQ(app.At(0, 0).ch, 0xB0);      // desktop pattern
}

TEST_F(WindowFixture, NextWindowAndAltNumberSelect) {
  auto* w2 = app.GetDesktop()->Insert(std::make_unique<Window>(Rect(0, 0, 20, 8), "Two", 2));
  EXPECT_EQ(app.GetDesktop()->Current(), w2);
  backend.PushKey(kbAlt1);
  Run();
  EXPECT_EQ(app.GetDesktop()->Current(), w);
  app.PutEvent(Event::Command(cmNext));
  Run();
  EXPECT_EQ(app.GetDesktop()->Current(), w2);
}

TEST_F(Fixture, ZeroSizeViewsPaintAndHandleEvents) {
  TestApp app(backend);
  auto* win = app.GetDesktop()->Insert(std::make_unique<Window>(Rect(0, 0, 0, 0), "", 0));
  win->Insert(std::make_unique<View>(Rect(0, 0, 0, 0)));
  backend.PushClick({0, 0});
  backend.PushEvent(Event::Command(cmQuit));
  app.Run();
  app.Repaint();
  SUCCEED();
}

}  // namespace
}  // namespace textui

namespace textui {
namespace {

TEST_F(Fixture, ResizeLaysTheProgramOutAgain) {
  TestApp app(backend, TestMenu());
  auto* follows = app.GetDesktop()->Insert(std::make_unique<Window>(Rect(40, 10, 80, 20), "F", 1));
  auto* fixed = app.GetDesktop()->Insert(std::make_unique<Window>(Rect(2, 2, 24, 12), "Fixed", 2));
  fixed->grow_mode_ = 0;
  backend.Resize(120, 50);
  backend.PushEvent(Event::Command(cmQuit));
  app.Run();
  EXPECT_EQ(app.Size(), (Point{120, 50}));
  EXPECT_EQ(app.GetStatusLine()->GetBounds(), Rect(0, 49, 120, 50));
  EXPECT_EQ(app.GetMenuBar()->GetBounds(), Rect(0, 0, 120, 1));
  EXPECT_EQ(app.GetDesktop()->GetBounds(), Rect(0, 1, 120, 49));
  EXPECT_EQ(follows->GetBounds(), Rect(60, 21, 120, 42));  // in proportion to the desktop
  EXPECT_EQ(fixed->GetBounds(), Rect(2, 2, 24, 12));
  EXPECT_EQ(backend.Screen().Width(), 120);
  EXPECT_EQ(backend.Screen().At(119, 49).attr, app.PaletteEntry(2));  // status line repainted
}

TEST_F(Fixture, SuspendAndResumeRepaintEverything) {
  TestApp app(backend);
  app.UpdateScreen();
  int presents = backend.PresentCount();
  app.Suspend();
  app.Resume();
  EXPECT_EQ(backend.SuspendCount(), 1);
  EXPECT_GT(backend.PresentCount(), presents);
}

TEST_F(Fixture, DestroyFromOwnHandlerIsSafe) {
  // A window that closes itself on a key: the memory stays until the event is done.
  struct SelfClosing : Window {
    using Window::Window;
    void HandleEvent(Event& e) override {
      if (e.what == evKeyDown && e.key.code == kbAltC) {
        Close();
        title_ = "still here";  // touching itself after Close must be safe
        ClearEvent(e);
        return;
      }
      Window::HandleEvent(e);
    }
  };
  TestApp app(backend);
  app.GetDesktop()->Insert(std::make_unique<SelfClosing>(Rect(0, 0, 30, 10), "W", 1));
  backend.PushKey(kbAltC);
  backend.PushEvent(Event::Command(cmQuit));
  app.Run();
  EXPECT_EQ(app.GetDesktop()->Current(), nullptr);
}

}  // namespace
}  // namespace textui

namespace textui {
namespace {

TEST_F(Fixture, MenuBoxShowsItemsKeysAndSeparators) {
  TestApp app(backend, TestMenu(), {StatusDef{0, 0xFFFF, {{"~F1~ Help", kbF1, 1701}}}});
  std::vector<std::string> rows;
  uint8_t shadow = 0;
  backend.PushKey(kbAltF);
  backend.SetIdleHook([&] {
    if (!rows.empty()) return;
    for (int y = 0; y < 6; ++y) rows.push_back(app.Row(y));
    shadow = app.At(19, 2).attr;
    backend.PushKey(kbEsc);
    backend.PushKey(kbEsc);
    backend.PushClick({3, 24});  // the status item
    backend.PushEvent(Event::Command(cmQuit));
  });
  app.Run();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].substr(0, 17), "   File    Tools ");
  EXPECT_EQ(rows[1].substr(1, 18), "\xDA" + std::string(16, '\xC4') + "\xBF");
  EXPECT_EQ(rows[2].substr(1, 18), "\xB3 Backup         \xB3");
  EXPECT_EQ(rows[3].substr(1, 18), "\xC3" + std::string(16, '\xC4') + "\xB4");
  EXPECT_EQ(rows[4].substr(1, 18), "\xB3 Exit    Alt+F4 \xB3");
  EXPECT_EQ(shadow, 0x08);  // the box's shadow
  EXPECT_EQ(app.commands, (std::vector<uint16_t>{1701}));
}

}  // namespace
}  // namespace textui

namespace textui {
namespace {

TEST_F(Fixture, ClosingAsksTheValidityCheckOnce) {
  struct Asking : Window {
    using Window::Window;
    int asked = 0;
    bool allow = false;
    bool Valid(uint16_t command) override {
      if (command == cmClose) {
        ++asked;
        return allow;
      }
      return Window::Valid(command);
    }
  };
  TestApp app(backend);
  // Modal: a refused close keeps the run going; an allowed one ends it with cmClose.
  Asking modal(Rect(0, 0, 30, 10), "M", 1);
  backend.PushEvent(Event::Command(cmClose));
  backend.SetIdleHook([&] {
    if (modal.asked == 1 && !modal.allow) {
      modal.allow = true;
      backend.PushEvent(Event::Command(cmClose));
    }
  });
  EXPECT_EQ(app.GetDesktop()->ExecView(modal), cmClose);
  EXPECT_EQ(modal.asked, 2);
  // On the desktop: refused, the window stays.
  backend.SetIdleHook(nullptr);
  auto* w = app.GetDesktop()->Insert(std::make_unique<Asking>(Rect(0, 0, 30, 10), "D", 2));
  backend.PushEvent(Event::Command(cmClose));
  backend.PushEvent(Event::Command(cmQuit));
  app.Run();
  EXPECT_EQ(w->asked, 1);
  EXPECT_EQ(app.GetDesktop()->Current(), w);
}

}  // namespace
}  // namespace textui

namespace textui {
namespace {

TEST_F(Fixture, NestedSubmenusOpenToTheRightAndCloseToTheLeft) {
  Menu m{{SubMenu(" ~O~ptions ", 0,
                  {MenuCommand("~F~irst", 2001),
                   SubMenu("~M~ore", 0, {MenuCommand("~D~eep", 2002), MenuCommand("D~e~eper", 2003)})})}};
  TestApp app(backend, m);
  backend.PushKey(kbAltO);
  backend.PushKey(kbDown);    // More
  backend.PushKey(kbRight);   // opens the nested box on Deep
  backend.PushKey(kbDown);    // Deeper
  backend.PushKey(kbEnter);
  backend.PushKey(kbAltO);
  backend.PushKey('m');       // hot letter opens More
  backend.PushKey(kbLeft);    // closes it again, back in Options on More
  backend.PushKey(kbUp);      // First
  backend.PushKey(kbEnter);
  backend.PushEvent(Event::Command(cmQuit));
  app.Run();
  EXPECT_EQ(app.commands, (std::vector<uint16_t>{2003, 2001}));
}

}  // namespace
}  // namespace textui

namespace textui {
namespace {

TEST(AppPalette, WithoutColourSelectedThingsStillStandOut) {
  AppPalette p;
  for (PaletteMode m : {PaletteMode::kBlackWhite, PaletteMode::kMonochrome}) {
    // Only the attributes a screen without colour can show.
    for (int i = 1; i <= kAppPaletteSize; ++i) {
      uint8_t a = p.Get(m, i);
      EXPECT_TRUE(a == 0x07 || a == 0x0F || a == 0x70 || a == 0x7F || a == 0x08 || a == 0x78) << i << " " << int(a);
    }
    EXPECT_NE(p.Get(m, 2), p.Get(m, 5));    // menu text and selected menu text
    EXPECT_NE(p.Get(m, 41), p.Get(m, 43));  // button and selected button
    EXPECT_NE(p.Get(m, 57), p.Get(m, 58));  // list item and focused list item
    EXPECT_NE(p.Get(m, 50), p.Get(m, 51));  // input line and its selection
  }
}

}  // namespace
}  // namespace textui
