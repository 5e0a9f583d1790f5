/*
 * Keeps a set of owned subviews in one vector and spreads painting, events, state changes and
 * resizing over it. The vector runs from back to front: painting walks it forwards, while hit
 * tests and broadcasts walk it backwards. A modal run goes from ExecView into the Execute loop,
 * which passes each event to HandleEvent until EndModal sets end_state_. Handlers may insert,
 * remove or destroy views, so the event loops walk a copy of the vector and check owner_ before
 * they use an entry. SetCurrent is the one place that moves selection and focus between subviews.
 */
#include "platform/textui/group.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/paint_context.h"
#include "platform/textui/program.h"

namespace textui {

namespace {

// Insertion, Tab stepping, ResetCurrent and ExecView share this test. SetCurrent itself doesn't
// apply it, so a direct caller has to choose a suitable view.
bool CanSelect(const View* v) {
  return (v->options_ & ofSelectable) && v->GetState(sfVisible) && !v->GetState(sfDisabled);
}

}  // namespace

// A group lets every kind of event in; the masks of the subviews do the filtering when HandleEvent
// passes an event on.
Group::Group(const Rect& bounds) : View(bounds) { event_mask_ = 0xFFFF; }

Group::~Group() {
  // The group is emptied and each owner_ cleared before the delete, so that a child's destructor
  // can't reach back into a group that is being taken down.
  current_ = nullptr;
  std::vector<View*> children;
  children.swap(subviews_);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    (*it)->owner_ = nullptr;
    delete *it;
  }
}

void Group::InsertView(View* view) {
  if (view == nullptr) return;
  view->owner_ = this;
  // Centring uses the group's size at this moment: a view 30 wide in a group 80 wide gets x = 25.
  // A view wider than the group gets a negative origin.
  if (view->options_ & ofCenterX) view->origin_.x = (size_.x - view->size_.x) / 2;
  if (view->options_ & ofCenterY) view->origin_.y = (size_.y - view->size_.y) / 2;
  subviews_.push_back(view);
  if (CanSelect(view) && (current_ == nullptr || (view->options_ & ofTopSelect))) SetCurrent(view);
  DrawView();
}

std::unique_ptr<View> Group::Remove(View* view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return nullptr;
  bool was_current = current_ == view;
  // The view is deselected while it still has its owner and its place in the list. SetCurrent
  // calls virtual SetState code that could change the vector, hence the second search instead of
  // reusing `it`.
  if (was_current) SetCurrent(nullptr);
  subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
  view->owner_ = nullptr;
  // This comes after the erase; otherwise the view being removed could be chosen again.
  if (was_current) ResetCurrent();
  DrawView();
  return std::unique_ptr<View>(view);
}

void Group::Destroy(View* view) {
  std::unique_ptr<View> v = Remove(view);
  if (!v) return;
  // Bury takes the memory over. With no program running, `v` still owns the view and frees it on
  // return.
  if (Program* p = TheProgram()) p->Bury(v.release());
}

void Group::SetCurrent(View* view) {
  if (current_ == view) return;
  View* old = current_;
  // current_ changes before any state does, so code called from SetState already sees the new
  // current view. The old view loses its focus before the new one gains it, and the new one is
  // focused only if this group has the focus; otherwise SetState passes the focus down later.
  current_ = view;
  if (old != nullptr) {
    old->SetState(sfFocused, false);
    old->SetState(sfSelected, false);
  }
  if (view != nullptr) {
    view->SetState(sfSelected, true);
    if (state_ & sfFocused) view->SetState(sfFocused, true);
  }
}

void Group::ResetCurrent() {
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (CanSelect(*it)) {
      if (*it != current_) SetCurrent(*it);
      return;
    }
  }
  SetCurrent(nullptr);
}

bool Group::SelectNext(bool forwards) {
  int n = static_cast<int>(subviews_.size());
  if (n == 0) return false;
  auto at = std::find(subviews_.begin(), subviews_.end(), current_);
  // Without a current view the start is chosen so that the first step lands on index 0 going
  // forwards, or on n - 1 going backwards.
  int start = at == subviews_.end() ? (forwards ? n - 1 : 0) : static_cast<int>(at - subviews_.begin());
  for (int step = 1; step <= n; ++step) {
    // Adding n before the second remainder keeps the index from going negative: with n = 3, one
    // step back from 0 gives (-1 + 3) % 3 = 2.
    int i = ((start + (forwards ? step : -step)) % n + n) % n;
    View* v = subviews_[i];
    if (CanSelect(v)) {
      if (v == current_) return false;
      SetCurrent(v);
      return true;
    }
  }
  return false;
}

// Z-order and Tab order share the vector, so this also changes the order in which SelectNext
// visits the views. current_ stays as it is.
void Group::BringToFront(View* view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end() || it + 1 == subviews_.end()) return;
  subviews_.erase(it);
  subviews_.push_back(view);
  DrawView();
}

View* Group::ViewAt(Point screen_point) const {
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
    if ((*it)->GetState(sfVisible) && (*it)->MouseInView(screen_point)) return *it;
  return nullptr;
}

void Group::ForEachBroadcast(Event& e) {
  std::vector<View*> snapshot = subviews_;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    View* v = *it;
    // A view that an earlier handler took out of the group is skipped. Disabled views do get
    // broadcasts, unlike keys, commands and mouse events.
    if (v->owner_ != this || !(v->event_mask_ & evBroadcast)) continue;
    v->HandleEvent(e);
    if (e.what == evNothing) break;
  }
}

uint16_t Group::ExecView(View& view) {
  Program* prog = TheProgram();
  // The view that had the focus before the modal view came: inserting the modal view makes it
  // the current one, so the focus is taken here, and given back when the run ends.
  Group* where = view.owner_ != nullptr ? view.owner_ : this;
  View* saved_current = where->current_;
  bool inserted = false;
  if (view.owner_ == nullptr) {
    InsertView(&view);
    inserted = true;
  }
  view.SetState(sfModal, true);
  if (CanSelect(&view)) view.Select();
  if (prog != nullptr) prog->PushModal(&view);
  uint16_t result = view.Execute();
  if (prog != nullptr) prog->PopModal();
  view.SetState(sfModal, false);
  // Remove returns an owning pointer; without release() it would delete an object that belongs to
  // the caller, such as a window on the stack.
  if (inserted && view.owner_ == where) where->Remove(&view).release();
  // The earlier current view may have been destroyed during the run, so its pointer is only
  // compared with the list until it is found there.
  bool still_there = std::find(where->subviews_.begin(), where->subviews_.end(), saved_current) !=
                     where->subviews_.end();
  if (saved_current != nullptr && still_there && saved_current != &view) where->SetCurrent(saved_current);
  return result;
}

// The inner loop ends once a handler has set end_state_. Valid may then refuse the command, which
// resets the state and continues the run. An abort skips Valid, so nested runs unwind without
// being held up by a refusal.
uint16_t Group::Execute() {
  Program* prog = TheProgram();
  do {
    end_state_ = 0;
    do {
      if (prog != nullptr && prog->Aborted()) {
        end_state_ = this == prog ? cmQuit : cmCancel;
        return end_state_;
      }
      Event e;
      GetEvent(e);
      if (e.what == evNothing) continue;
      HandleEvent(e);
      if (e.what != evNothing) EventError(e);
    } while (end_state_ == 0);
  } while (!Valid(end_state_));
  return end_state_;
}

void Group::EndModal(uint16_t command) {
  if (state_ & sfModal) end_state_ = command;
  else View::EndModal(command);
}

void Group::Draw() {
  std::vector<View*> snapshot = subviews_;
  for (View* v : snapshot) DrawSubView(v);
}

void Group::DrawSubView(View* v) {
  if (!(v->state_ & sfVisible)) return;
  PaintContext& pc = CurrentPaint();
  if (pc.screen == nullptr) return;
  // The shadow lies outside the view's own rectangle, so it is clipped to the parent's area, and
  // it is painted even when the view itself is clipped away completely.
  Rect parent_clip = pc.clip;
  Point go = v->MakeGlobal({0, 0});
  Rect clip = parent_clip;
  clip.Intersect(Rect(go, go + v->size_));
  if (!clip.Empty()) {
    PaintScope scope(go, clip);
    v->Draw();
  }
  if (v->state_ & sfShadow) {
    Program* prog = TheProgram();
    uint8_t shadow = prog != nullptr && prog->Mode() == PaletteMode::kMonochrome ? 0x07 : 0x08;
    auto darken = [&](int x, int y) {
      if (!parent_clip.Contains({x, y})) return;
      Cell c = pc.screen->At(x, y);
      c.attr = shadow;
      pc.screen->Set(x, y, c);
    };
    // Only the attribute changes, so the text below stays readable. For a 10 by 5 view at (5,3)
    // the shadow covers columns 15 and 16 in rows 4 to 8, then columns 7 to 14 in row 8.
    for (int y = go.y + 1; y < go.y + v->size_.y + 1; ++y)
      for (int x = go.x + v->size_.x; x < go.x + v->size_.x + 2; ++x) darken(x, y);
    for (int x = go.x + 2; x < go.x + v->size_.x; ++x) darken(x, go.y + v->size_.y);
  }
}

void Group::HandleEvent(Event& e) {
  View::HandleEvent(e);
  if (e.what == evNothing) return;
  if (e.what & (evKeyboard | evCommand)) {
    std::vector<View*> snapshot = subviews_;
    auto deliver = [&](View* v) {
      // Checked again before each delivery, since an earlier handler may have used up the event or
      // removed or disabled this view.
      if (e.what == evNothing || v->owner_ != this || v->GetState(sfDisabled)) return;
      if (v->event_mask_ & e.what) v->HandleEvent(e);
    };
    for (View* v : snapshot)
      if (v->options_ & ofPreProcess) deliver(v);
    if (current_ != nullptr) deliver(current_);
    for (View* v : snapshot)
      if (v->options_ & ofPostProcess) deliver(v);
  } else if (e.what & evBroadcast) {
    ForEachBroadcast(e);
  } else if (e.what & evMouse) {
    View* v = ViewAt(e.mouse.where);
    // A disabled view in front swallows the click; it doesn't fall through to a view behind.
    if (v != nullptr && !v->GetState(sfDisabled) && (v->event_mask_ & e.what)) v->HandleEvent(e);
  }
}

void Group::SetState(uint16_t state, bool enable) {
  View::SetState(state, enable);
  // Focus follows the current view alone, while active and dragging states go to all subviews.
  if ((state & sfFocused) && current_ != nullptr) current_->SetState(sfFocused, enable);
  if (state & (sfActive | sfDragging)) {
    for (View* v : subviews_) v->SetState(state & (sfActive | sfDragging), enable);
  }
}

void Group::ChangeBounds(const Rect& bounds) {
  // Taken before size_ is overwritten. Growing from 80x25 to 100x30 gives each subview a delta of
  // (20,5); a pure move gives (0,0) and leaves the subviews' bounds alone.
  Point delta{bounds.Width() - size_.x, bounds.Height() - size_.y};
  origin_ = bounds.a;
  size_ = {std::max(bounds.Width(), 0), std::max(bounds.Height(), 0)};
  if (delta.x != 0 || delta.y != 0) {
    std::vector<View*> snapshot = subviews_;
    for (View* v : snapshot) {
      Rect r;
      v->CalcBounds(r, delta);
      v->ChangeBounds(r);
    }
  }
  DrawView();
}

uint16_t Group::GetHelpCtx() const {
  if (state_ & sfDragging) return hcDragging;
  uint16_t h = current_ != nullptr ? current_->GetHelpCtx() : hcNoContext;
  return h != hcNoContext ? h : help_ctx_;
}

bool Group::Valid(uint16_t command) {
  std::vector<View*> snapshot = subviews_;
  for (View* v : snapshot)
    if (v->owner_ == this && !v->Valid(command)) return false;
  return true;
}

}  // namespace textui
