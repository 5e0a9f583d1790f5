/*
 * Draws the menu bar and its boxes and runs the modal loops behind them. The bar's Run either
 * reads events itself or hands control to a box through ExecView; the box's Execute returns 0
 * throughout and tells how it ended in exit_, chosen_ and switch_to_. A box that opened a submenu
 * copies these fields from it, so a choice made at some depth unwinds box by box to Run, whose
 * result HandleEvent queues as a command. In both kinds of view current_ is the highlighted item,
 * with -1 for none.
 */
#include "platform/textui/menu_view.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/program.h"

namespace textui {

// ---- MenuView ------------------------------------------------------------------------------

MenuView::MenuView(const Rect& bounds, std::shared_ptr<Menu> menu)
    : View(bounds), menu_(menu ? std::move(menu) : std::make_shared<Menu>()) {
  event_mask_ |= evBroadcast;
}

uint16_t MenuView::GetHelpCtx() const {
  // With nothing highlighted, or on an item without a context of its own, the view's own help_ctx_
  // answers.
  if (current_ >= 0 && current_ < static_cast<int>(menu_->items.size())) {
    uint16_t h = menu_->items[current_].help_ctx;
    if (h != hcNoContext) return h;
  }
  return help_ctx_;
}

bool MenuView::ItemEnabled(const MenuItem& item) {
  if (item.IsSeparator() || item.disabled) return false;
  // A submenu item has no command to ask about, so it counts as enabled even when the commands
  // inside it are all disabled.
  return item.submenu != nullptr || CommandEnabled(item.command);
}

namespace {

// Searches depth first in menu order. A disabled item with the right key is passed over and the
// search goes on, so an enabled item further down can still answer.
uint16_t FindKeyIn(const Menu& menu, KeyCode key) {
  for (const MenuItem& item : menu.items) {
    if (item.submenu) {
      if (uint16_t c = FindKeyIn(*item.submenu, key)) return c;
    } else if (item.key != 0 && item.key == key && MenuView::ItemEnabled(item)) {
      return item.command;
    }
  }
  return 0;
}

char UpperChar(uint8_t c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

}  // namespace

uint16_t MenuView::FindHotKey(KeyCode key) const { return key == 0 ? 0 : FindKeyIn(*menu_, key); }

bool MenuView::TakesKey(KeyCode key) const {
  switch (key) {
    case kbEsc: case kbEnter: case kbUp: case kbDown: case kbLeft: case kbRight: return true;
    default: return false;
  }
}

namespace {

bool HasHotLetter(const Menu& menu, char up) {
  for (const MenuItem& item : menu.items)
    if (!item.IsSeparator() && item.HotLetter() == up) return true;
  return false;
}

}  // namespace

// ---- MenuBox -------------------------------------------------------------------------------

Rect MenuBox::BoxRect(Point anchor, const Menu& menu) {
  int name_w = 0, param_w = 0;
  for (const MenuItem& item : menu.items) {
    name_w = std::max(name_w, TildeLength(item.name));
    int p = item.submenu ? 1 : static_cast<int>(item.param.size());
    param_w = std::max(param_w, p);
  }
  // Two border columns, a blank on each side of the text, and two blanks between name and key
  // text. A longest name of 10 columns with a longest key text of 6 gives 2 + 1 + 10 + 8 + 1 = 22;
  // Draw then starts that key text at column 22 - 2 - 6 = 14.
  int w = 2 + 1 + name_w + (param_w > 0 ? 2 + param_w : 0) + 1;
  int h = static_cast<int>(menu.items.size()) + 2;
  Rect r(anchor.x, anchor.y, anchor.x + w, anchor.y + h);
  if (Program* p = Program::Instance()) {
    Point s = p->Size();
    // The shift to the left comes before the shift to the right, so a box wider than the screen
    // keeps its left edge at column 0. Vertically the box moves up no further than row 0: 10 rows
    // anchored at row 20 of 25 move by max(-5, -20) = -5, to row 15.
    if (r.b.x > s.x) r.Move(s.x - r.b.x, 0);
    if (r.a.x < 0) r.Move(-r.a.x, 0);
    if (r.b.y > s.y) r.Move(0, std::max(s.y - r.b.y, -r.a.y));
  }
  return r;
}

// `menu` is dereferenced for the bounds before the base class can replace a null pointer with an
// empty menu, so the caller must pass a real one.
MenuBox::MenuBox(Point anchor, std::shared_ptr<Menu> menu, MenuBar* bar, MenuBox* parent)
    : MenuView(BoxRect(anchor, *menu), menu), bar_(bar), parent_(parent) {
  state_ |= sfShadow;
  // The highlight starts on the first item that is not a separator, and stays at -1 if there is
  // none.
  for (int i = 0; i < static_cast<int>(menu_->items.size()); ++i) {
    if (!menu_->items[i].IsSeparator()) {
      current_ = i;
      break;
    }
  }
}

void MenuBox::Draw() {
  uint8_t normal = GetColor(1);
  int w = size_.x;
  DrawBuffer b(w);
  b.MoveChar(0, 196, normal, w);
  b.PutChar(0, 218);
  b.PutChar(w - 1, 191);
  WriteLine(0, 0, w, 1, b);
  for (int i = 0; i < static_cast<int>(menu_->items.size()); ++i) {
    const MenuItem& item = menu_->items[i];
    DrawBuffer r(w);
    if (item.IsSeparator()) {
      r.MoveChar(0, 196, normal, w);
      r.PutChar(0, 195);
      r.PutChar(w - 1, 180);
    } else {
      bool enabled = ItemEnabled(item);
      bool sel = i == current_;
      ColorPair pair = sel ? (enabled ? GetColorPair(0x0604) : GetColorPair(0x0505))
                           : (enabled ? GetColorPair(0x0301) : GetColorPair(0x0202));
      // The low byte colours the blanks and the key text; the name gets the whole pair because its
      // hot letter is drawn differently.
      uint8_t attr = static_cast<uint8_t>(pair & 0xFF);
      r.MoveChar(0, ' ', normal, w);
      r.PutChar(0, 179);
      r.PutChar(w - 1, 179);
      r.MoveChar(1, ' ', attr, w - 2);
      r.MoveCStr(2, item.name, pair);
      if (item.submenu) r.PutChar(w - 3, 16);
      else if (!item.param.empty())
        r.MoveStr(w - 2 - static_cast<int>(item.param.size()), item.param, attr);
    }
    WriteLine(0, i + 1, w, 1, r);
  }
  DrawBuffer bot(w);
  bot.MoveChar(0, 196, normal, w);
  bot.PutChar(0, 192);
  bot.PutChar(w - 1, 217);
  WriteLine(0, size_.y - 1, w, 1, bot);
}

// Row 0 is the top border, so item i lies on row i + 1. Borders and separators give -1 and can be
// neither highlighted nor chosen by mouse.
int MenuBox::ItemAtRow(int row) const {
  int i = row - 1;
  if (i < 0 || i >= static_cast<int>(menu_->items.size())) return -1;
  return menu_->items[i].IsSeparator() ? -1 : i;
}

void MenuBox::Move(int step) {
  int n = static_cast<int>(menu_->items.size());
  if (n == 0) return;
  int i = current_;
  for (int k = 0; k < n; ++k) {
    // The second + n keeps the index from going negative: from item 0 of 5, a step of -1 gives -1,
    // then 4. The loop makes at most n steps, so a menu of separators alone still ends it.
    i = ((i + step) % n + n) % n;
    if (!menu_->items[i].IsSeparator()) break;
  }
  current_ = i;
  DrawView();
}

bool MenuBox::Choose() {
  if (current_ < 0) return false;
  const MenuItem& item = menu_->items[current_];
  if (!ItemEnabled(item)) return false;
  if (item.submenu) {
    // The submenu's top border goes on the row of its item, over the last two columns of this box,
    // unless BoxRect has to shift it to fit the screen.
    MenuBox sub(MakeGlobal({size_.x - 2, current_ + 1}), item.submenu, bar_, this);
    Program* p = TheProgram();
    if (p == nullptr) return false;
    p->ExecView(sub);
    switch (sub.exit_) {
      // Backing out of the submenu leaves this box open. Any other exit is copied, so that this
      // box closes too and its own opener learns the same outcome.
      case Exit::kCancel: case Exit::kLeft: return false;
      default:
        exit_ = sub.exit_;
        chosen_ = sub.chosen_;
        switch_to_ = sub.switch_to_;
        return true;
    }
  }
  chosen_ = item.command;
  exit_ = Exit::kChosen;
  return true;
}

// Returns true when the box must close, with exit_ already set; false keeps Execute's loop going.
bool MenuBox::HandleMouse(Event& e) {
  if (MouseInView(e.mouse.where)) {
    int i = ItemAtRow(MakeLocal(e.mouse.where).y);
    if (i >= 0 && i != current_) {
      current_ = i;
      DrawView();
    }
    // An item is chosen on release, not on press, so the button can be held while the highlight
    // follows the pointer.
    if (e.what == evMouseUp && i >= 0) return Choose();
    return false;
  }
  if (bar_ != nullptr && bar_->MouseInView(e.mouse.where) && (e.what & (evMouseDown | evMouseMove))) {
    if (e.what == evMouseMove && e.mouse.buttons == 0) return false;
    int i = bar_->ItemAtX(bar_->MakeLocal(e.mouse.where).x);
    // A box opened straight from the bar ignores its own bar item, or it would close and reopen
    // under the pointer. From a submenu that same item is accepted and leads back to the first
    // box.
    if (i >= 0 && (parent_ != nullptr || i != bar_->CurrentItem())) {
      exit_ = Exit::kSwitch;
      switch_to_ = i;
      return true;
    }
    return false;
  }
  if (e.what == evMouseDown) {
    // A press on the box that opened this one closes just this one; other presses outside this box
    // and the bar close all the menus.
    if (parent_ != nullptr && parent_->MouseInView(e.mouse.where)) {
      exit_ = Exit::kCancel;
      return true;
    }
    exit_ = Exit::kCloseAll;
    return true;
  }
  return false;
}

uint16_t MenuBox::Execute() {
  exit_ = Exit::kCancel;
  Program* p = TheProgram();
  for (;;) {
    // Tested before each fetch so that nested loops unwind without waiting for input; kCloseAll
    // makes the outer boxes and Run leave as well.
    if (p != nullptr && p->Aborted()) {
      exit_ = Exit::kCloseAll;
      return 0;
    }
    Event e;
    GetEvent(e);
    if (e.what & evMouse) {
      if (HandleMouse(e)) return 0;
      continue;
    }
    if (e.what == evCommand) {
      // A status key pressed in the open menu: the menus close and the command is carried out.
      chosen_ = e.message.command;
      exit_ = Exit::kChosen;
      return 0;
    }
    if (e.what != evKeyDown) continue;
    KeyCode k = e.key.code;
    switch (k) {
      case kbUp: Move(-1); continue;
      case kbDown: Move(1); continue;
      // Home steps forward from -1 to item 0, and End steps back from 0, wrapping to the last
      // item. Move carries on in the same direction if it lands on a separator.
      case kbHome: current_ = -1; Move(1); continue;
      case kbEnd: current_ = 0; Move(-1); continue;
      case kbEnter: if (Choose()) return 0; continue;
      case kbEsc: exit_ = Exit::kCancel; return 0;
      // In a submenu Left closes only that box; in a box opened from the bar it makes Run go to
      // the neighbouring bar item.
      case kbLeft: exit_ = parent_ != nullptr ? Exit::kCancel : Exit::kLeft; return 0;
      case kbRight:
        if (current_ >= 0 && menu_->items[current_].submenu) {
          if (Choose()) return 0;
          continue;
        }
        // Choose passes kRight outward, so Right on a plain item moves the bar on even from a
        // nested submenu.
        exit_ = Exit::kRight;
        return 0;
      default: break;
    }
    // With a bar present, Alt combinations belong to it. One that matches no bar item is dropped
    // here and is not tried as a hot letter of this box.
    if (char alt = AltChar(k); alt != 0 && bar_ != nullptr) {
      int i = bar_->FindHotLetter(alt);
      if (i >= 0) {
        exit_ = Exit::kSwitch;
        switch_to_ = i;
        return 0;
      }
      continue;
    }
    if (uint8_t c = KeyChar(k); c > ' ') {
      char up = UpperChar(c);
      for (int i = 0; i < static_cast<int>(menu_->items.size()); ++i) {
        // The first item with the letter is taken. If it is disabled, Choose returns false and the
        // box stays open with that item highlighted.
        if (menu_->items[i].HotLetter() == up && !menu_->items[i].IsSeparator()) {
          current_ = i;
          DrawView();
          if (Choose()) return 0;
          break;
        }
      }
      continue;
    }
    if (bar_ != nullptr) {
      // The search starts at the bar, so a shortcut also works when its item is in a menu other
      // than the open one.
      if (uint16_t c = bar_->FindHotKey(k)) {
        chosen_ = c;
        exit_ = Exit::kChosen;
        return 0;
      }
    }
  }
}

// Keep this in step with the keys Execute handles. Shortcut keys are deliberately not claimed: the
// status line gets them first, and Execute looks them up only if they still arrive as keys.
bool MenuBox::TakesKey(KeyCode key) const {
  if (MenuView::TakesKey(key) || key == kbHome || key == kbEnd) return true;
  if (char alt = AltChar(key); alt != 0) return bar_ != nullptr && bar_->FindHotLetter(alt) >= 0;
  uint8_t c = KeyChar(key);
  return c > ' ' && HasHotLetter(*menu_, UpperChar(c));
}

// ---- MenuBar -------------------------------------------------------------------------------

MenuBar::MenuBar(const Rect& bounds, std::shared_ptr<Menu> menu) : MenuView(bounds, std::move(menu)) {
  grow_mode_ = gfGrowHiX;
  options_ |= ofPreProcess;
}

// ItemX, ItemAtX and Draw must agree on the layout: items start at column 1 and take their name's
// width plus 2. With names of 4 and 6 columns, the first covers columns 1 to 6 and the second 7 to
// 14.
int MenuBar::ItemX(int index) const {
  int x = 1;
  for (int i = 0; i < index && i < static_cast<int>(menu_->items.size()); ++i)
    x += TildeLength(menu_->items[i].name) + 2;
  return x;
}

int MenuBar::ItemAtX(int x) const {
  int pos = 1;
  for (int i = 0; i < static_cast<int>(menu_->items.size()); ++i) {
    int w = TildeLength(menu_->items[i].name) + 2;
    if (x >= pos && x < pos + w) return i;
    pos += w;
  }
  return -1;
}

int MenuBar::FindHotLetter(char c) const {
  char up = UpperChar(static_cast<uint8_t>(c));
  for (int i = 0; i < static_cast<int>(menu_->items.size()); ++i)
    if (menu_->items[i].HotLetter() == up) return i;
  return -1;
}

bool MenuBar::TakesKey(KeyCode key) const {
  if (!active_) return false;
  if (MenuView::TakesKey(key) || key == kbF10) return true;
  // On the active bar a hot letter works with or without Alt.
  char c = AltChar(key) ? AltChar(key) : UpperChar(KeyChar(key));
  return c > ' ' && HasHotLetter(*menu_, c);
}

void MenuBar::Draw() {
  DrawBuffer b(size_.x);
  b.MoveChar(0, ' ', GetColor(1), size_.x);
  int x = 1;
  for (int i = 0; i < static_cast<int>(menu_->items.size()); ++i) {
    const MenuItem& item = menu_->items[i];
    int len = TildeLength(item.name);
    // An item that does not fit whole is left out, and so are those after it.
    if (x + len + 2 > size_.x) break;
    bool enabled = ItemEnabled(item);
    bool sel = active_ && i == current_;
    ColorPair pair = sel ? (enabled ? GetColorPair(0x0604) : GetColorPair(0x0505))
                         : (enabled ? GetColorPair(0x0301) : GetColorPair(0x0202));
    b.MoveChar(x - 1 + 1, ' ', static_cast<uint8_t>(pair & 0xFF), len + 2);
    b.MoveCStr(x + 1, item.name, pair);
    x += len + 2;
  }
  WriteLine(0, 0, size_.x, 1, b);
}

// While `open` is set and the highlighted item has an enabled submenu, each round runs a box;
// otherwise the bar reads events itself. `open` outlasts Left and Right, so the neighbour's box
// opens at once, while kCancel clears it and leaves the bar active.
uint16_t MenuBar::Run(int index, bool open) {
  Program* p = TheProgram();
  int n = static_cast<int>(menu_->items.size());
  if (p == nullptr || n == 0) return 0;
  active_ = true;
  current_ = std::clamp(index, 0, n - 1);
  DrawView();
  // Makes the bar the top modal view, through which the program finds the help context and asks
  // TakesKey. The loop has no early return, so the PopModal below always matches.
  p->PushModal(this);
  uint16_t result = 0;
  for (bool done = false; !done && !p->Aborted();) {
    const MenuItem& item = menu_->items[current_];
    if (open && item.submenu && ItemEnabled(item)) {
      MenuBox box(MakeGlobal({ItemX(current_), 1}), item.submenu, this, nullptr);
      p->ExecView(box);
      switch (box.exit_) {
        case MenuBox::Exit::kChosen: result = box.chosen_; done = true; break;
        case MenuBox::Exit::kCancel: open = false; break;
        // Adding n - 1 steps back without going negative: from item 0 of 3, (0 + 3 - 1) % 3 = 2.
        case MenuBox::Exit::kLeft: current_ = (current_ + n - 1) % n; break;
        case MenuBox::Exit::kRight: current_ = (current_ + 1) % n; break;
        case MenuBox::Exit::kCloseAll: done = true; break;
        case MenuBox::Exit::kSwitch: current_ = std::clamp(box.switch_to_, 0, n - 1); break;
      }
      DrawView();
      continue;
    }
    Event e;
    GetEvent(e);
    if (e.what == evCommand) {
      result = e.message.command;
      done = true;
    } else if (e.what == evKeyDown) {
      KeyCode k = e.key.code;
      if (k == kbLeft) current_ = (current_ + n - 1) % n;
      else if (k == kbRight) current_ = (current_ + 1) % n;
      else if (k == kbEsc || k == kbF10) done = true;
      else if (k == kbEnter || k == kbDown) {
        if (item.submenu) open = true;
        else if (ItemEnabled(item)) { result = item.command; done = true; }
      } else if (char c = AltChar(k) ? AltChar(k) : UpperChar(KeyChar(k)); c != 0) {
        int i = FindHotLetter(c);
        if (i >= 0) {
          current_ = i;
          open = true;
          // A plain command is carried out at once by its hot letter; for a submenu, `open` makes
          // the next round show its box.
          if (!menu_->items[i].submenu && ItemEnabled(menu_->items[i])) {
            result = menu_->items[i].command;
            done = true;
          }
        }
      }
      DrawView();
    } else if (e.what == evMouseDown) {
      int i = MouseInView(e.mouse.where) ? ItemAtX(MakeLocal(e.mouse.where).x) : -1;
      if (i < 0) done = true;
      else { current_ = i; open = true; DrawView(); }
    }
  }
  p->PopModal();
  active_ = false;
  current_ = -1;
  DrawView();
  return result;
}

void MenuBar::HandleEvent(Event& e) {
  View::HandleEvent(e);
  auto run = [&](int index, bool open) {
    // The event is cleared before the nested loop starts, and the command is queued only after Run
    // has closed the menus.
    ClearEvent(e);
    uint16_t c = Run(index, open);
    if (c != 0) PutEvent(Event::Command(c));
  };
  if (e.what == evKeyDown) {
    if (e.key.code == kbF10) return run(0, false);
    if (char c = AltChar(e.key.code); c != 0) {
      int i = FindHotLetter(c);
      if (i >= 0) return run(i, true);
    }
    // The key event is turned into the command in place, so whatever handles it after the bar sees
    // the command instead of the key.
    if (uint16_t c = FindHotKey(e.key.code)) e = Event::Command(c);
  } else if (e.what == evCommand && e.message.command == cmMenu) {
    run(0, false);
  } else if (e.what == evMouseDown && MouseInView(e.mouse.where)) {
    int i = ItemAtX(MakeLocal(e.mouse.where).x);
    if (i >= 0) run(i, true);
    else ClearEvent(e);
  } else if (e.what == evBroadcast && e.message.command == cmCommandSetChanged) {
    // Item colours depend on which commands are enabled, so the bar is redrawn when that set
    // changes.
    DrawView();
  }
}

}  // namespace textui
