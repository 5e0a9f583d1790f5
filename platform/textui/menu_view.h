// The menu bar and the menu boxes that open from it. The bar sits on a screen row; Alt+hot
// letter or a click opens a menu, F10 (or cmMenu) activates the bar; shortcut keys of enabled
// items turn into their commands while the menus are closed. While a menu is open the help
// context is that of the highlighted item, and every event still passes the program's event
// fetch. A chosen item's command is queued as a command event; so is a command that reaches an
// open menu (a status key pressed in it), after the menus have closed.
// Palette: as the status line (application entries 2..7).
#pragma once

#include <memory>

#include "platform/textui/menu.h"
#include "platform/textui/view.h"

namespace textui {

class MenuBar;

class MenuView : public View {
 public:
  MenuView(const Rect& bounds, std::shared_ptr<Menu> menu);
  Palette GetPalette() const override { return "\x02\x03\x04\x05\x06\x07"; }
  uint16_t GetHelpCtx() const override;
  const Menu& GetMenu() const { return *menu_; }
  int CurrentItem() const { return current_; }
  // The command of the enabled item (in this menu or its submenus) with this shortcut, or 0.
  uint16_t FindHotKey(KeyCode key) const;
  static bool ItemEnabled(const MenuItem& item);
  // True for a key this menu acts on while it is open (moving, choosing, closing, hot
  // letters): the program's event fetch then leaves it to the menu instead of letting the
  // status line turn it into a command, so that Esc closes the menu even where the status line
  // has an Esc item.
  virtual bool TakesKey(KeyCode key) const;

 protected:
  std::shared_ptr<Menu> menu_;
  int current_ = -1;
};

class MenuBox : public MenuView {
 public:
  enum class Exit { kChosen, kCancel, kLeft, kRight, kCloseAll, kSwitch };

  // Opens below/beside `anchor` (screen position of the item that opens it).
  MenuBox(Point anchor, std::shared_ptr<Menu> menu, MenuBar* bar, MenuBox* parent);
  void Draw() override;
  uint16_t Execute() override;
  bool TakesKey(KeyCode key) const override;

  Exit exit_ = Exit::kCancel;
  uint16_t chosen_ = 0;
  int switch_to_ = -1;  // bar item for kSwitch

 private:
  static Rect BoxRect(Point anchor, const Menu& menu);
  int ItemAtRow(int row) const;
  void Move(int step);
  // Enter on the current item: a command ends the box; a submenu opens; true when done.
  bool Choose();
  bool HandleMouse(Event& e);

  MenuBar* bar_;
  MenuBox* parent_;
};

class MenuBar : public MenuView {
 public:
  MenuBar(const Rect& bounds, std::shared_ptr<Menu> menu);
  MenuBar(const Rect& bounds, Menu menu) : MenuBar(bounds, std::make_shared<Menu>(std::move(menu))) {}
  void Draw() override;
  void HandleEvent(Event& e) override;
  bool TakesKey(KeyCode key) const override;

  // Runs the menus from the bar item `index` (opening its box when `open`); returns the chosen
  // command or 0.
  uint16_t Run(int index, bool open);
  int ItemAtX(int x) const;   // bar item under a column of the bar, or -1
  int ItemX(int index) const; // first column of a bar item
  int FindHotLetter(char c) const;

 private:
  bool active_ = false;
};

}  // namespace textui
