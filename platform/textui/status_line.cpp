/*
 * Turns keys and clicks into commands by rewriting the event in place, so the caller goes on with
 * a command instead of the input. Update fetches the help context, CurrentDef finds the definition
 * for it, and drawing, hit testing and key lookup work from that definition. Draw and ItemAt both
 * count an item as its text plus two cells; these widths have to stay equal for clicks to match
 * the picture.
 */
#include "platform/textui/status_line.h"

#include "platform/textui/commands.h"
#include "platform/textui/program.h"

namespace textui {

StatusLine::StatusLine(const Rect& bounds, std::vector<StatusDef> defs)
    : View(bounds), defs_(std::move(defs)) {
  grow_mode_ = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  event_mask_ |= evBroadcast;
}

const StatusDef* StatusLine::CurrentDef() const {
  for (const StatusDef& d : defs_)
    if (context_ >= d.min && context_ <= d.max) return &d;
  return nullptr;
}

void StatusLine::Update() {
  Program* p = TheProgram();
  uint16_t ctx = p != nullptr ? p->FocusedHelpCtx() : 0;
  // The first call redraws even for context 0, which equals the initial context_.
  if (!context_known_ || ctx != context_) {
    context_ = ctx;
    context_known_ = true;
    DrawView();
  }
}

void StatusLine::Draw() {
  DrawBuffer b(size_.x);
  uint8_t normal = GetColor(1);
  b.MoveChar(0, ' ', normal, size_.x);
  int x = 0;
  if (const StatusDef* d = CurrentDef()) {
    for (const StatusItem& item : d->items) {
      if (item.text.empty()) continue;
      int len = TildeLength(item.text);
      // The first item that does not fit whole ends the row; later ones are not tried, even if
      // shorter.
      if (x + len + 2 > size_.x) break;
      bool enabled = CommandEnabled(item.command);
      bool pressed = &item == pressed_;
      ColorPair pair = pressed ? (enabled ? GetColorPair(0x0604) : GetColorPair(0x0505))
                               : (enabled ? GetColorPair(0x0301) : GetColorPair(0x0202));
      b.MoveChar(x, ' ', static_cast<uint8_t>(pair & 0xFF), 1);
      b.MoveCStr(x + 1, item.text, pair);
      b.MoveChar(x + len + 1, ' ', static_cast<uint8_t>(pair & 0xFF), 1);
      x += len + 2;
    }
  }
  std::string hint = Hint(context_);
  if (!hint.empty() && x + 4 < size_.x) {
    b.MoveChar(x, 179, normal, 1);
    b.MoveStr(x + 2, hint, normal);
  }
  WriteLine(0, 0, size_.x, 1, b);
}

const StatusItem* StatusLine::ItemAt(int x) const {
  const StatusDef* d = CurrentDef();
  if (d == nullptr) return nullptr;
  int pos = 0;
  for (const StatusItem& item : d->items) {
    if (item.text.empty()) continue;
    int w = TildeLength(item.text) + 2;
    if (x >= pos && x < pos + w) return &item;
    pos += w;
  }
  return nullptr;
}

void StatusLine::HandleEvent(Event& e) {
  View::HandleEvent(e);
  if (e.what == evKeyDown) {
    Update();
    const StatusDef* d = CurrentDef();
    // Code 0 marks an item without a key, so a key event with code 0 must not reach the
    // comparison.
    if (d == nullptr || e.key.code == 0) return;
    for (const StatusItem& item : d->items) {
      // A disabled item does not end the search: a later item with the same key can still take it,
      // and otherwise the key passes on unchanged.
      if (item.key == e.key.code && CommandEnabled(item.command)) {
        e = Event::Command(item.command);
        return;
      }
    }
  } else if (e.what == evMouseDown) {
    Update();
    const StatusItem* item = nullptr;
    // Tracking works on a copy, and e is rewritten only once the final item is known.
    Event t = e;
    do {
      item = ContainsMouse(t) ? ItemAt(MakeLocal(t.mouse.where).x) : nullptr;
      if (item != pressed_) {
        pressed_ = item;
        DrawView();
      }
    } while (MouseEvent(t, evMouseMove));
    // The last event decides, so moving off the item before letting go gives no command.
    item = ContainsMouse(t) ? ItemAt(MakeLocal(t.mouse.where).x) : nullptr;
    pressed_ = nullptr;
    DrawView();
    if (item != nullptr && CommandEnabled(item->command)) e = Event::Command(item->command);
    else ClearEvent(e);
  } else if (e.what == evBroadcast && e.message.command == cmCommandSetChanged) {
    DrawView();
  }
}

}  // namespace textui
