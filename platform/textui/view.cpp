/*
 * Gives views their default behaviour: placing themselves inside an owner, keeping state bits,
 * mapping colours, tracking the mouse and writing cells. A change of state or bounds ends in
 * DrawView, which only tells the program that the screen is out of date; cells are written later,
 * when drawing runs with a screen set in the shared paint context. Events are read through the
 * Program, and a handler marks one as used by turning it into evNothing. Bounds are in the owner's
 * coordinates, so conversions to and from the screen walk the chain of owners.
 */
#include "platform/textui/view.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/group.h"
#include "platform/textui/paint_context.h"
#include "platform/textui/program.h"

namespace textui {

// One context shared by all views, created on first use. WriteLine takes its target screen, origin
// and clip rectangle from here.
PaintContext& CurrentPaint() {
  static PaintContext context;
  return context;
}

// Only the type changes; the payload stays, and Message relies on that to read info afterwards.
void ClearEvent(Event& e) { e.what = evNothing; }

View::View(const Rect& bounds) : origin_(bounds.a), size_{bounds.Width(), bounds.Height()} {
  size_.x = std::max(size_.x, 0);
  size_.y = std::max(size_.y, 0);
}

View::~View() {
  // Remove hands back an owning pointer. It is released, not deleted, because this destructor is
  // already running.
  if (owner_ != nullptr) owner_->Remove(this).release();
  if (Program* p = Program::Instance()) p->Invalidate();
}

Program* View::TheProgram() const { return Program::Instance(); }

void View::Draw() {
  DrawBuffer b(size_.x);
  b.MoveChar(0, ' ', GetColor(1), size_.x);
  WriteLine(0, 0, size_.x, size_.y, b);
}

void View::HandleEvent(Event& e) {
  // A click on an unselected selectable view selects it; unless the view acts on the first
  // click too, the click is used up by selecting.
  if (e.what == evMouseDown && !GetState(sfSelected) && (options_ & ofSelectable) &&
      !GetState(sfDisabled)) {
    Select();
    if (!(options_ & ofFirstClick)) ClearEvent(e);
  }
}

void View::SetState(uint16_t state, bool enable) {
  uint16_t before = state_;
  if (enable) state_ |= state;
  else state_ &= static_cast<uint16_t>(~state);
  // Setting a bit that is already set stops here, so it causes neither a repaint nor a second
  // focus broadcast.
  if (before == state_) return;
  DrawView();
  if (owner_ == nullptr) return;
  // state_ is already updated, so the owner looks for a new current view with this one hidden.
  if ((state & sfVisible) && !enable && owner_->Current() == this) owner_->ResetCurrent();
  if (state & sfFocused)
    Message(owner_, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
}

uint16_t View::GetHelpCtx() const {
  if (state_ & sfDragging) return hcDragging;
  return help_ctx_;
}

uint16_t View::Execute() { return cmCancel; }

void View::EndModal(uint16_t command) {
  // A plain view has no modal loop to end, so the command goes to the topmost modal view. The test
  // against this prevents endless recursion.
  if (Program* p = TheProgram())
    if (View* top = p->TopModal(); top != nullptr && top != this) top->EndModal(command);
}

void View::SizeLimits(Point& min, Point& max) const {
  min = {0, 0};
  if (owner_ != nullptr) max = owner_->Size();
  else max = {0x7FFF, 0x7FFF};
}

// delta is how much the owner's size changed, and the owner must already have its new size: size -
// d gives the old one.
void View::CalcBounds(Rect& bounds, Point delta) const {
  bounds = GetBounds();
  if (owner_ == nullptr) return;
  Point s = owner_->Size();
  auto grow = [&](int& v, int size, int d) {
    if (grow_mode_ & gfGrowRel) {
      int old = size - d;
      // Scales with rounding to the nearest cell. For an owner going from 80 to 100 columns, an
      // edge at 41 becomes (4100 + 40) / 80 = 51. An old size of 0 leaves the edge alone and
      // avoids dividing by zero.
      if (old > 0) v = (v * size + old / 2) / old;
    } else {
      v += d;
    }
  };
  if (grow_mode_ & gfGrowLoX) grow(bounds.a.x, s.x, delta.x);
  if (grow_mode_ & gfGrowHiX) grow(bounds.b.x, s.x, delta.x);
  if (grow_mode_ & gfGrowLoY) grow(bounds.a.y, s.y, delta.y);
  if (grow_mode_ & gfGrowHiY) grow(bounds.b.y, s.y, delta.y);
  Point mn, mx;
  SizeLimits(mn, mx);
  // The upper-left corner stays and the other edge gives way. std::clamp needs low <= high, so
  // when the limits cross, the minimum wins.
  bounds.b.x = bounds.a.x + std::clamp(bounds.Width(), mn.x, std::max(mn.x, mx.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.Height(), mn.y, std::max(mn.y, mx.y));
}

void View::ChangeBounds(const Rect& bounds) {
  origin_ = bounds.a;
  size_ = {std::max(bounds.Width(), 0), std::max(bounds.Height(), 0)};
  DrawView();
}

void View::Locate(Rect bounds) {
  Point mn, mx;
  SizeLimits(mn, mx);
  bounds.b.x = bounds.a.x + std::clamp(bounds.Width(), mn.x, std::max(mn.x, mx.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.Height(), mn.y, std::max(mn.y, mx.y));
  if (bounds != GetBounds()) ChangeBounds(bounds);
}

void View::MoveTo(int x, int y) { Locate(Rect({x, y}, Point{x, y} + size_)); }
void View::GrowTo(int x, int y) { Locate(Rect(origin_, origin_ + Point{x, y})); }

// p is relative to this view, whose own origin is added too. With origin (3, 2) in an owner at
// (20, 3) on the screen, (0, 0) becomes (23, 5).
Point View::MakeGlobal(Point p) const {
  for (const View* v = this; v != nullptr; v = v->owner_) p = p + v->origin_;
  return p;
}

Point View::MakeLocal(Point p) const {
  for (const View* v = this; v != nullptr; v = v->owner_) p = p - v->origin_;
  return p;
}

bool View::MouseInView(Point screen_point) const {
  return GetExtent().Contains(MakeLocal(screen_point));
}

bool View::ContainsMouse(const Event& e) const {
  return (e.what & evMouse) && (state_ & sfVisible) && MouseInView(e.mouse.where);
}

bool View::MouseEvent(Event& e, uint16_t mask) {
  do {
    GetEvent(e);
    // After an abort no button release may ever come, so one is made up to end the caller's
    // tracking loop.
    if (Program* p = TheProgram(); p != nullptr && p->Aborted() && e.what == evNothing) {
      e.what = evMouseUp;
      break;
    }
  } while (!(e.what & (mask | evMouseUp)));
  return e.what != evMouseUp;
}

namespace {

// The size is settled first because the position limits depend on it. Without limit bits at least
// one cell stays inside: for limits 0 to 80 and width 10, x runs from -9 to 79. dmLimitHiX lowers
// the top value to 70.
Rect Clamped(Point p, Point s, const Rect& limits, Point min, Point max, uint8_t mode) {
  s.x = std::clamp(s.x, min.x, std::max(min.x, max.x));
  s.y = std::clamp(s.y, min.y, std::max(min.y, max.y));
  p.x = std::clamp(p.x, limits.a.x - s.x + 1, std::max(limits.a.x - s.x + 1, limits.b.x - 1));
  p.y = std::clamp(p.y, limits.a.y - s.y + 1, std::max(limits.a.y - s.y + 1, limits.b.y - 1));
  if (mode & dmLimitLoX) p.x = std::max(p.x, limits.a.x);
  if (mode & dmLimitLoY) p.y = std::max(p.y, limits.a.y);
  if (mode & dmLimitHiX) p.x = std::min(p.x, limits.b.x - s.x);
  if (mode & dmLimitHiY) p.y = std::min(p.y, limits.b.y - s.y);
  return {p, p + s};
}

}  // namespace

// Runs its own event loop until the button is released or, with the keyboard, until Enter, Esc, a
// command or an abort. sfDragging is set throughout, which also switches GetHelpCtx to hcDragging.
void View::DragView(Event& e, uint8_t mode, Rect limits, Point min, Point max) {
  SetState(sfDragging, true);
  auto move_grow = [&](Point p, Point s) {
    Rect r = Clamped(p, s, limits, min, max, mode);
    if (r != GetBounds()) ChangeBounds(r);
    if (owner_ != nullptr) owner_->DrawView();
  };
  if (e.what == evMouseDown) {
    Point start = owner_ != nullptr ? owner_->MakeLocal(e.mouse.where) : e.mouse.where;
    if (mode & dmDragMove) {
      // Keeps the grabbed cell under the pointer: with the origin at 20 and the press at 25 the
      // offset is -5, so a pointer at 30 puts the origin at 25.
      Point offset = origin_ - start;
      while (MouseEvent(e, evMouseMove | evMouseAuto)) {
        Point m = owner_ != nullptr ? owner_->MakeLocal(e.mouse.where) : e.mouse.where;
        move_grow(m + offset, size_);
      }
    } else {
      // The same idea for the size: width 24 pressed at column 43 gives -19, so a pointer at 46
      // makes the width 27.
      Point offset = size_ - start;
      while (MouseEvent(e, evMouseMove | evMouseAuto)) {
        Point m = owner_ != nullptr ? owner_->MakeLocal(e.mouse.where) : e.mouse.where;
        move_grow(origin_, m + offset);
      }
    }
  } else {
    Rect saved = GetBounds();
    for (;;) {
      GetEvent(e);
      if (Program* p = TheProgram(); p != nullptr && p->Aborted()) break;
      if (e.what == evCommand) break;  // the status items end the mode
      if (e.what != evKeyDown) continue;
      bool grow = (e.key.shift & kbShift) != 0;
      Point p = origin_, s = size_;
      // Shift makes the arrow keys change the size instead of the position.
      Point& t = grow ? s : p;
      switch (e.key.code) {
        case kbLeft: t.x -= 1; break;
        case kbRight: t.x += 1; break;
        case kbUp: t.y -= 1; break;
        case kbDown: t.y += 1; break;
        case kbCtrlLeft: t.x -= 8; break;
        case kbCtrlRight: t.x += 8; break;
        case kbHome: p.x = limits.a.x; break;
        case kbEnd: p.x = limits.b.x - s.x; break;
        case kbPgUp: p.y = limits.a.y; break;
        case kbPgDn: p.y = limits.b.y - s.y; break;
        case kbEnter: break;
        case kbEsc:
          ChangeBounds(saved);
          if (owner_ != nullptr) owner_->DrawView();
          break;
        default: continue;
      }
      // The breaks inside the switch leave only the switch; this one ends the loop.
      if (e.key.code == kbEnter || e.key.code == kbEsc) break;
      if (!(mode & (grow ? dmDragGrow : dmDragMove))) continue;
      move_grow(p, s);
    }
  }
  // Whatever ended the drag is used up here, a command included.
  ClearEvent(e);
  SetState(sfDragging, false);
}

// Needs an owner, so a view must be inserted before it can be selected.
void View::Select() {
  if (!(options_ & ofSelectable) || owner_ == nullptr) return;
  if (options_ & ofTopSelect) owner_->BringToFront(this);
  owner_->SetCurrent(this);
}

void View::MakeFirst() {
  if (owner_ != nullptr) owner_->BringToFront(this);
}

void View::DrawView() {
  if (Program* p = TheProgram()) p->Invalidate();
}

// Repeats the one buffer row h times, clipping cell by cell. Outside painting there is no screen
// and nothing happens.
void View::WriteLine(int x, int y, int w, int h, const DrawBuffer& b) {
  PaintContext& pc = CurrentPaint();
  if (pc.screen == nullptr) return;
  w = std::min(w, b.Width());
  for (int row = 0; row < h; ++row) {
    int sy = pc.origin.y + y + row;
    for (int col = 0; col < w; ++col) {
      Point s{pc.origin.x + x + col, sy};
      if (pc.clip.Contains(s)) pc.screen->Set(s.x, s.y, b.Data()[col]);
    }
  }
}

void View::WriteChar(int x, int y, uint8_t ch, uint8_t color, int count) {
  if (count <= 0) return;
  DrawBuffer b(count);
  b.MoveChar(0, ch, GetColor(color), count);
  WriteLine(x, y, count, 1, b);
}

void View::WriteStr(int x, int y, std::string_view text, uint8_t color) {
  DrawBuffer b(static_cast<int>(text.size()));
  b.MoveStr(0, text, GetColor(color));
  WriteLine(x, y, b.Width(), 1, b);
}

// Climbs the owners, translating the index at each non-empty palette. Indices count from 1: with 8
// entries, index 8 reads the last byte and 9 gives 0xCF. A 0 found inside a palette ends the climb
// with 0xCF as well.
uint8_t View::GetColor(uint8_t index) const {
  const View* v = this;
  const View* last = this;
  for (; v != nullptr && index != 0; v = v->owner_) {
    last = v;
    Palette p = v->GetPalette();
    if (p.empty()) continue;
    if (index > p.size()) return 0xCF;
    index = static_cast<uint8_t>(p[index - 1]);
  }
  if (index == 0) return 0xCF;
  // A view not (yet) inside the program maps its last index through the application palette.
  Program* prog = TheProgram();
  if (prog != nullptr && last->owner_ == nullptr && last != prog) return prog->PaletteEntry(index);
  return index;
}

ColorPair View::GetColorPair(uint16_t pair) const {
  return MakePair(GetColor(static_cast<uint8_t>(pair & 0xFF)), GetColor(static_cast<uint8_t>(pair >> 8)));
}

void View::GetEvent(Event& e) {
  if (Program* p = TheProgram()) p->GetEvent(e);
  else e.what = evNothing;
}

void View::PutEvent(const Event& e) {
  if (Program* p = TheProgram()) p->PutEvent(e);
}

// Without a program there is no command set to ask, so every command counts as enabled.
bool View::CommandEnabled(uint16_t command) {
  Program* p = Program::Instance();
  return p == nullptr || p->IsCommandEnabled(command);
}

void View::EnableCommand(uint16_t command) {
  if (Program* p = Program::Instance()) p->SetCommandEnabled(command, true);
}

void View::DisableCommand(uint16_t command) {
  if (Program* p = Program::Instance()) p->SetCommandEnabled(command, false);
}

void* Message(View* receiver, uint16_t what, uint16_t command, void* info) {
  if (receiver == nullptr) return nullptr;
  Event e;
  e.what = what;
  e.message.command = command;
  e.message.info = info;
  receiver->HandleEvent(e);
  // A handler that used the free ClearEvent leaves the sender's own info in place, and that is
  // returned.
  if (e.what == evNothing) return e.message.info;
  return nullptr;
}

}  // namespace textui
