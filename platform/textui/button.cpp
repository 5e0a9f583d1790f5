/*
 * Draws a push button and turns a click, its shortcut letter, the space bar or a cmDefault
 * broadcast into its command. HandleEvent decides when the button fires, and Press sends the
 * command. down_ only affects drawing while the mouse is tracked. The default look is shared
 * between buttons by broadcasts: one without bfDefault takes it with the focus and sends
 * cmGrabDefault, and the bfDefault button takes it back on cmReleaseDefault.
 */
#include "platform/textui/button.h"

#include "platform/textui/commands.h"
#include "platform/textui/group.h"
#include "platform/textui/menu.h"

namespace textui {

namespace {

char HotLetterOf(const std::string& title) {
  // A temporary menu item finds the shortcut letter, so buttons and menus follow the same rule.
  MenuItem m;
  m.name = title;
  return m.HotLetter();
}

}  // namespace

Button::Button(const Rect& bounds, std::string title, uint16_t command, uint8_t flags)
    : View(bounds), title_(std::move(title)), command_(command), flags_(flags),
      am_default_((flags & bfDefault) != 0) {
  options_ |= ofSelectable | ofFirstClick | ofPostProcess;
  if (flags & bfNoFocus) options_ &= static_cast<uint16_t>(~ofSelectable);
  if (!CommandEnabled(command)) state_ |= sfDisabled;
}

void Button::Draw() { DrawFace(down_); }

void Button::DrawFace(bool down) {
  int w = size_.x;
  if (w <= 0 || size_.y <= 0) return;
  uint8_t face_color;
  if (GetState(sfDisabled) || !CommandEnabled(command_)) face_color = GetColor(4);
  else if (GetState(sfFocused)) face_color = GetColor(3);
  else if (am_default_) face_color = GetColor(2);
  else face_color = GetColor(1);
  uint8_t shortcut = GetState(sfDisabled) ? face_color : GetColor(5);
  uint8_t shadow = GetColor(6);
  // The shadow takes the last row and the last column, so a 10 x 2 button has a face of 9 x 1.
  bool has_shadow = size_.y > 1 && w > 1;
  int face_w = has_shadow ? w - 1 : w;
  int face_y = (size_.y - (has_shadow ? 1 : 0) - 1) / 2;

  for (int y = 0; y < size_.y - (has_shadow ? 1 : 0); ++y) {
    DrawBuffer b(w);
    // When pressed, the face moves one column right into the column of the shadow.
    int shift = down ? 1 : 0;
    b.MoveChar(0, ' ', shadow, w);
    b.MoveChar(shift, ' ', face_color, face_w);
    if (y == face_y) {
      int len = TildeLength(title_);
      int x = (flags_ & bfLeftJust) ? 1 : (face_w - len) / 2;
      // A title longer than the face would otherwise start left of the button.
      if (x < 0) x = 0;
      b.MoveCStr(x + shift, title_, MakePair(face_color, shortcut));
      // Without colour the focused button shows markers, as the face colour alone says little.
      if (GetState(sfFocused) && face_w > len + 2 && !down) {
        b.PutChar(0, 16);
        b.PutChar(face_w - 1, 17);
      }
    }
    if (has_shadow && !down) b.MoveChar(w - 1, y == 0 ? 220 : 219, shadow, 1);
    WriteLine(0, y, w, 1, b);
  }
  if (has_shadow) {
    DrawBuffer b(w);
    b.MoveChar(0, ' ', shadow, w);
    if (!down) b.MoveChar(1, 223, shadow, w - 1);
    WriteLine(0, size_.y - 1, w, 1, b);
  }
}

bool Button::Matches(const Event& e) const {
  char hot = HotLetterOf(title_);
  // Without this, a key for which AltChar or KeyChar gives 0 would match a button that has no
  // shortcut.
  if (hot == 0) return false;
  if (AltChar(e.key.code) == hot) return true;
  uint8_t c = KeyChar(e.key.code);
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  return c == static_cast<uint8_t>(hot) && (e.key.shift & kbAltShift) == 0;
}

void Button::HandleEvent(Event& e) {
  if (e.what == evMouseDown && GetState(sfDisabled)) {
    ClearEvent(e);
    return;
  }
  View::HandleEvent(e);
  switch (e.what) {
    case evMouseDown: {
      bool inside = true;
      // Tracking fills a copy, so e stays the original mouse press until it is cleared.
      Event t = e;
      do {
        inside = MouseInView(t.mouse.where);
        if (inside != down_) {
          down_ = inside;
          DrawView();
        }
      } while (MouseEvent(t, evMouseMove));
      // The place where tracking ended decides: a button left before the release does not fire.
      inside = MouseInView(t.mouse.where);
      down_ = false;
      DrawView();
      if (inside) Press();
      ClearEvent(e);
      break;
    }
    case evKeyDown:
      if (GetState(sfDisabled)) break;
      if (Matches(e) || (GetState(sfFocused) && KeyChar(e.key.code) == ' ')) {
        Press();
        ClearEvent(e);
      }
      break;
    case evBroadcast:
      switch (e.message.command) {
        case cmDefault:
          if (am_default_ && !GetState(sfDisabled)) {
            Press();
            ClearEvent(e);
          }
          break;
        case cmGrabDefault:
        case cmReleaseDefault:
          // Only a bfDefault button reacts here; the others change their look through MakeDefault.
          if (flags_ & bfDefault) {
            am_default_ = e.message.command == cmReleaseDefault;
            DrawView();
          }
          break;
        case cmCommandSetChanged: {
          bool disabled = !CommandEnabled(command_);
          if (disabled != GetState(sfDisabled)) SetState(sfDisabled, disabled);
          break;
        }
        default: break;
      }
      break;
    default: break;
  }
}

void Button::SetState(uint16_t state, bool enable) {
  View::SetState(state, enable);
  // A focused button stands in for the default button while it has the focus.
  if ((state & sfFocused) && !(flags_ & bfDefault) && owner_ != nullptr) {
    Message(owner_, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
    MakeDefault(enable);
  }
}

void Button::MakeDefault(bool enable) {
  if (flags_ & bfDefault) return;
  am_default_ = enable;
  DrawView();
}

void Button::Press() {
  // The command may have been switched off since the button last heard of the command set.
  if (!CommandEnabled(command_)) return;
  if (flags_ & bfBroadcast) {
    // A broadcast goes to the owner alone, so without an owner the press has no effect.
    if (owner_ != nullptr) Message(owner_, evBroadcast, command_, this);
  } else {
    PutEvent(Event::Command(command_));
  }
}

}  // namespace textui
