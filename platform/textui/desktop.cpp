/*
 * Keeps the desktop's views in subviews_ from back to front, background first, and cycles the
 * windows by selection or reordering once the children have left the command unhandled.
 */
#include "platform/textui/desktop.h"

#include <algorithm>

#include "platform/textui/commands.h"

namespace textui {

Background::Background(const Rect& bounds, uint8_t pattern) : View(bounds), pattern_(pattern) {
  grow_mode_ = gfGrowHiX | gfGrowHiY;
}

void Background::Draw() {
  DrawBuffer b(size_.x);
  b.MoveChar(0, pattern_, GetColor(1), size_.x);
  WriteLine(0, 0, size_.x, size_.y, b);
}

Desktop::Desktop(const Rect& bounds, uint8_t pattern) : Group(bounds) {
  grow_mode_ = gfGrowHiX | gfGrowHiY;
  options_ |= ofSelectable;
  background_ = Insert(std::make_unique<Background>(GetExtent(), pattern));
}

void Desktop::SetBackground(std::unique_ptr<View> background) {
  if (background_ != nullptr) Destroy(background_);
  background_ = background.release();
  InsertView(background_);
  // Moved to index 0 whatever place InsertView gave it, so that it lies behind the windows and
  // cmPrev can count on begin() + 1 being just above it.
  subviews_.erase(std::find(subviews_.begin(), subviews_.end(), background_));
  subviews_.insert(subviews_.begin(), background_);
}

void Desktop::HandleEvent(Event& e) {
  Group::HandleEvent(e);
  if (e.what != evCommand) return;
  if (e.message.command == cmNext) {
    // The window furthest back comes to the front, so repeated presses visit every window.
    for (View* v : subviews_) {
      if (v != current_ && (v->options_ & ofSelectable) && v->GetState(sfVisible)) {
        v->Select();
        break;
      }
    }
    ClearEvent(e);
  } else if (e.message.command == cmPrev) {
    // Needs the background and at least two other views. With C current, [background, A, B, C]
    // becomes [background, C, A, B], and ResetCurrent then chooses the current view anew.
    if (current_ != nullptr && subviews_.size() > 2) {
      View* v = current_;
      subviews_.erase(std::find(subviews_.begin(), subviews_.end(), v));
      subviews_.insert(subviews_.begin() + 1, v);
      ResetCurrent();
    }
    ClearEvent(e);
  }
}

}  // namespace textui
