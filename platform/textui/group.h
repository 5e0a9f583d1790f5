// A group: a view made of subviews, which it owns and paints back to front. It keeps the
// Z-order (the last subview is in front), the current (selected) subview that gets focused
// events, the Tab order (the order of insertion among selectable views) and modal runs.
//
// Ownership: Insert takes a view over; Remove gives it back; Destroy removes and frees it (the
// memory is released when the event that asked for it has been handled, so a view may destroy
// itself from its own handler). ExecView runs a view modally; a view the caller passes in
// without an owner is inserted for the run and removed afterwards, and stays the caller's.
#pragma once

#include <memory>
#include <vector>

#include "platform/textui/view.h"

namespace textui {

class Group : public View {
 public:
  explicit Group(const Rect& bounds);
  ~Group() override;

  template <class T>
  T* Insert(std::unique_ptr<T> view) {
    T* p = view.release();
    InsertView(p);
    return p;
  }
  std::unique_ptr<View> Remove(View* view);
  void Destroy(View* view);

  // Runs `view` modally inside this group: it becomes current, events go to it alone until it
  // calls EndModal, and the previous current view is selected again afterwards.
  uint16_t ExecView(View& view);
  uint16_t Execute() override;
  void EndModal(uint16_t command) override;
  uint16_t EndState() const { return end_state_; }

  void Draw() override;
  void HandleEvent(Event& event) override;
  void SetState(uint16_t state, bool enable) override;
  void ChangeBounds(const Rect& bounds) override;
  uint16_t GetHelpCtx() const override;
  bool Valid(uint16_t command) override;

  View* Current() const { return current_; }
  void SetCurrent(View* view);
  // After the current view went away or was hidden: the frontmost selectable view.
  void ResetCurrent();
  // Moves the focus to the next (or previous) selectable view in Tab order; false if none.
  bool SelectNext(bool forwards);
  bool FocusNext(bool forwards) { return SelectNext(forwards); }
  const std::vector<View*>& Subviews() const { return subviews_; }
  View* Front() const { return subviews_.empty() ? nullptr : subviews_.back(); }
  // Brings a subview in front of all others.
  void BringToFront(View* view);
  // The topmost visible subview containing the screen point, or null.
  View* ViewAt(Point screen_point) const;
  // Sends an event to every subview (front first).
  void ForEachBroadcast(Event& e);
  // Called by Execute for events nobody handled.
  virtual void EventError(Event& e) { (void)e; }

 protected:
  void InsertView(View* view);
  // Paints one subview (and its shadow) into the screen.
  void DrawSubView(View* view);

  std::vector<View*> subviews_;
  View* current_ = nullptr;
  uint16_t end_state_ = 0;
};

}  // namespace textui
