/*
 * Fetches and routes the application's events, and keeps the screen image, the command states and
 * the views awaiting deletion. Each fetch frees buried views, serves queued events before
 * repainting and polling the backend, and offers keys and clicks to the status line before the
 * caller gets them. The modal stack links these parts: its top supplies the help context and may
 * claim menu keys, its innermost non-menu view decides the window commands, and its depth tells
 * when a buried view can be deleted.
 */
#include "platform/textui/program.h"

#include <algorithm>
#include <cstdint>

#include "platform/textui/commands.h"
#include "platform/textui/desktop.h"
#include "platform/textui/menu_view.h"
#include "platform/textui/paint_context.h"
#include "platform/textui/status_line.h"
#include "platform/textui/window.h"

namespace textui {

namespace {
Program* g_instance = nullptr;
}  // namespace

Program* Program::Instance() { return g_instance; }

Program::Program(Backend& backend)
    : Group(Rect(0, 0, backend.ScreenSize().x, backend.ScreenSize().y)),
      backend_(backend),
      screen_(backend.ScreenSize().x, backend.ScreenSize().y),
      mode_(backend.Mode()) {
  g_instance = this;
  state_ = sfVisible | sfSelected | sfFocused | sfActive;
  options_ = 0;
  // No window yet to take the window commands.
  for (uint16_t c : {cmClose, cmZoom, cmResize, cmNext, cmPrev}) no_window_for_[c] = true;
}

Program::~Program() {
  for (auto& [depth, v] : graveyard_) delete v;
  graveyard_.clear();
  // The views go before the program stops being reachable, so that their destructors can still
  // talk to it.
  current_ = nullptr;
  while (!subviews_.empty()) delete Remove(subviews_.back()).release();
  // Destroying the subviews may have buried more views, so the graveyard is emptied a second time.
  for (auto& [depth, v] : graveyard_) delete v;
  graveyard_.clear();
  g_instance = nullptr;
}

void Program::Run() {
  SetState(sfModal, true);
  PushModal(this);
  Execute();
  PopModal();
  SetState(sfModal, false);
}

void Program::GetEvent(Event& e) {
  FreeGraveyard();
  // Queued events skip the repaint, so a run of them is painted once, when the queue is empty.
  if (!pending_.empty()) {
    e = pending_.front();
    pending_.pop_front();
  } else {
    UpdateScreen();
    if (!backend_.PollEvent(e, idle_wait_ms_)) {
      e = Event();
      Idle();
      return;
    }
    // A resize is dealt with here, and the caller gets an empty event in its place.
    if (e.what == evBroadcast && e.message.command == cmScreenResized) {
      ScreenResized();
      e = Event();
      return;
    }
  }
  // Brought up to date before the status line handles the event, since the current window may have
  // changed since the last fetch.
  UpdateWindowCommands();
  if (status_line_ != nullptr) {
    // An open menu sees its own keys first.
    auto* menu = dynamic_cast<const MenuView*>(TopModal());
    bool menu_key = e.what == evKeyDown && menu != nullptr && menu->TakesKey(e.key.code);
    if ((e.what == evKeyDown && !menu_key) || (e.what == evMouseDown && status_line_->ContainsMouse(e)))
      status_line_->HandleEvent(e);
  }
}

void Program::Idle() {
  if (status_line_ != nullptr) status_line_->Update();
  if (commands_changed_) {
    // Cleared before the broadcast, so a change made by one of its handlers is kept for the next
    // idle round. Several changes between two idle rounds cause a single broadcast.
    commands_changed_ = false;
    Event e = Event::Broadcast(cmCommandSetChanged);
    HandleEvent(e);
  }
}

void Program::HandleEvent(Event& e) {
  if (e.what == evKeyDown) {
    char c = AltChar(e.key.code);
    if (c >= '1' && c <= '9' && desktop_ != nullptr) {
      Event b = Event::Broadcast(cmSelectWindowNum);
      b.message.value = c - '0';
      desktop_->HandleEvent(b);
      // A cleared broadcast means a window accepted the number. Otherwise the key goes on to the
      // normal handling below.
      if (b.what == evNothing) {
        ClearEvent(e);
        return;
      }
    }
  }
  // The views come first, so one that clears cmQuit keeps the program running.
  Group::HandleEvent(e);
  if (e.what == evCommand && e.message.command == cmQuit) {
    EndModal(cmQuit);
    ClearEvent(e);
  }
}

Palette Program::GetPalette() const {
  return Palette(reinterpret_cast<const char*>(palettes_.Data(mode_)), kAppPaletteSize);
}

void Program::SetDesktop(std::unique_ptr<Desktop> desktop) {
  if (desktop_ != nullptr) Destroy(desktop_);
  desktop_ = desktop.get();
  InsertView(desktop.release());
  // The desktop stays behind the menu bar and the status line.
  if (desktop_ != nullptr) {
    // Later entries in the list lie in front, as PlaceCursor also assumes, so the desktop has to
    // be moved to the start.
    auto it = std::find(subviews_.begin(), subviews_.end(), static_cast<View*>(desktop_));
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), desktop_);
  }
}

void Program::SetMenuBar(std::unique_ptr<MenuBar> menu_bar) {
  if (menu_bar_ != nullptr) Destroy(menu_bar_);
  menu_bar_ = menu_bar.get();
  InsertView(menu_bar.release());
}

void Program::SetStatusLine(std::unique_ptr<StatusLine> status_line) {
  if (status_line_ != nullptr) Destroy(status_line_);
  status_line_ = status_line.get();
  InsertView(status_line.release());
  if (status_line_ != nullptr) status_line_->Update();
}

uint16_t Program::FocusedHelpCtx() const {
  const View* top = TopModal();
  return top != nullptr ? top->GetHelpCtx() : GetHelpCtx();
}

void Program::SetCommandEnabled(uint16_t c, bool on) {
  // Setting the same state again raises no flag and so causes no broadcast.
  if (disabled_[c] == !on) return;
  disabled_[c] = !on;
  commands_changed_ = true;
}

void Program::UpdateWindowCommands() {
  // The innermost modal run that is not a menu decides: events go to it alone.
  View* top = nullptr;
  for (auto it = modal_stack_.rbegin(); it != modal_stack_.rend(); ++it) {
    // Menus are skipped so that the window commands listed in an open menu still follow the window
    // behind it.
    if (dynamic_cast<MenuView*>(*it) == nullptr) {
      top = *it;
      break;
    }
  }
  const Window* w = nullptr;
  bool other_window = false;
  if (top == nullptr || top == this) {
    if (desktop_ != nullptr) {
      w = dynamic_cast<const Window*>(desktop_->Current());
      // Next and Previous need a second window to go to: a selectable, visible view on the
      // desktop, not disabled and not the current one.
      for (const View* v : desktop_->Subviews())
        if (v != desktop_->Current() && (v->options_ & ofSelectable) && v->GetState(sfVisible) &&
            !v->GetState(sfDisabled))
          other_window = true;
    }
  } else {
    w = dynamic_cast<const Window*>(top);
  }
  const uint8_t flags = w != nullptr ? w->flags_ : 0;
  const std::pair<uint16_t, bool> commands[] = {
      {cmClose, (flags & wfClose) != 0},
      {cmZoom, (flags & wfZoom) != 0},
      {cmResize, (flags & (wfMove | wfGrow)) != 0},
      {cmNext, other_window},
      {cmPrev, other_window},
  };
  for (const auto& [c, on] : commands) {
    // Kept apart from disabled_, so a command switched off through SetCommandEnabled stays off
    // whichever window becomes current.
    if (no_window_for_[c] != !on) {
      no_window_for_[c] = !on;
      commands_changed_ = true;
    }
  }
}

void Program::UpdateScreen() {
  if (!dirty_) return;
  // The command states and the status line are updated before painting, so that the picture
  // presented shows them as they are now.
  UpdateWindowCommands();
  if (status_line_ != nullptr) status_line_->Update();
  PaintAll();
  backend_.Present(screen_);
  dirty_ = false;
}

void Program::PaintAll() {
  screen_.Fill(Cell{' ', 0x07});
  PaintContext& pc = CurrentPaint();
  PaintContext saved = pc;
  pc.screen = &screen_;
  pc.origin = {0, 0};
  pc.clip = Rect(0, 0, screen_.Width(), screen_.Height());
  Draw();
  pc = saved;
  dirty_ = false;
  PlaceCursor();
}

// Follows the chain of current views to the innermost one. The shape is set to hidden first, so
// each early return leaves no cursor on the screen.
void Program::PlaceCursor() {
  screen_.cursor_shape = kCursorHidden;
  View* v = this;
  for (;;) {
    auto* g = dynamic_cast<Group*>(v);
    if (g == nullptr || g->Current() == nullptr) break;
    v = g->Current();
  }
  if (!v->GetState(sfCursorVis) || !v->GetState(sfVisible)) return;
  Point c = v->Cursor();
  if (!v->GetExtent().Contains(c)) return;
  Point g = v->MakeGlobal(c);
  for (View* cur = v; cur->Owner() != nullptr; cur = cur->Owner()) {
    Group* o = cur->Owner();
    // At every level the point must lie inside the visible owner and must not be covered by a
    // visible sibling in front; otherwise the cursor would show through another view.
    if (!o->MouseInView(g) || !o->GetState(sfVisible)) return;
    const auto& subs = o->Subviews();
    auto it = std::find(subs.begin(), subs.end(), cur);
    for (++it; it < subs.end(); ++it)
      if ((*it)->GetState(sfVisible) && (*it)->MouseInView(g)) return;
  }
  screen_.cursor = g;
  screen_.cursor_shape = v->GetState(sfCursorIns) ? kCursorBlock : kCursorUnderline;
}

void Program::Sleep(int ms) {
  // Pending changes are shown first, as nothing is painted during the wait.
  UpdateScreen();
  backend_.Sleep(ms);
}

void Program::Suspend() {
  UpdateScreen();
  backend_.Suspend();
}

void Program::Resume() {
  backend_.Resume();
  Point s = backend_.ScreenSize();
  // The terminal may have changed size while the program was suspended.
  if (s.x != screen_.Width() || s.y != screen_.Height()) ScreenResized();
  Repaint();
}

void Program::ScreenResized() {
  Point s = backend_.ScreenSize();
  screen_.Resize(s.x, s.y);
  ChangeBounds(Rect(0, 0, s.x, s.y));
  Repaint();
}

// The program's own pointers are cleared at once, but deletion waits for FreeGraveyard, because
// code still running in a modal loop may be using the view.
void Program::Bury(View* view) {
  if (view == desktop_) desktop_ = nullptr;
  if (view == menu_bar_) menu_bar_ = nullptr;
  if (view == status_line_) status_line_ = nullptr;
  graveyard_.push_back({modal_stack_.size(), view});
}

void Program::FreeGraveyard() {
  size_t depth = modal_stack_.size();
  for (size_t i = 0; i < graveyard_.size();) {
    // A view buried at depth 2 is kept while the depth is 3 or more, and deleted at the first
    // fetch at depth 2 or less, when the runs nested above it have ended.
    if (graveyard_[i].first >= depth) {
      delete graveyard_[i].second;
      graveyard_.erase(graveyard_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace textui
