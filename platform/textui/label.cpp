/*
 * Draws a caption and passes clicks and its Alt hot letter on to the linked view through
 * FocusLink. Focus broadcasts make it compare the link's state with light_ and redraw only on a
 * change.
 */
#include "platform/textui/label.h"

#include "platform/textui/commands.h"
#include "platform/textui/menu.h"

namespace textui {

Label::Label(const Rect& bounds, std::string text, View* link)
    : View(bounds), text_(std::move(text)), link_(link) {
  options_ |= ofPreProcess | ofPostProcess;
  event_mask_ |= evBroadcast;
}

void Label::Draw() {
  uint8_t color = GetColor(light_ ? 2 : 1);
  DrawBuffer b(size_.x);
  b.MoveChar(0, ' ', color, size_.x);
  b.MoveCStr(1, text_, MakePair(color, GetColor(3)));
  WriteLine(0, 0, size_.x, size_.y, b);
}

// A missing, unselectable or disabled link is left alone, yet the callers still clear the event.
void Label::FocusLink() {
  if (link_ != nullptr && (link_->options_ & ofSelectable) && !link_->GetState(sfDisabled)) link_->Select();
}

void Label::HandleEvent(Event& e) {
  View::HandleEvent(e);
  if (e.what == evMouseDown) {
    FocusLink();
    ClearEvent(e);
  } else if (e.what == evKeyDown) {
    MenuItem m;
    m.name = text_;
    char hot = m.HotLetter();
    // AltChar gives 0 for ordinary keys, so without the test for 0 a label with no hot letter
    // would match them all.
    if (hot != 0 && AltChar(e.key.code) == hot) {
      FocusLink();
      ClearEvent(e);
    }
  } else if (e.what == evBroadcast &&
             (e.message.command == cmReceivedFocus || e.message.command == cmReleasedFocus)) {
    bool light = link_ != nullptr && link_->GetState(sfFocused);
    if (light != light_) {
      light_ = light;
      DrawView();
    }
  }
}

}  // namespace textui
