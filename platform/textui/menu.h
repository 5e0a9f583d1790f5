// Menu data: items with a tilde name (the hot letter between tildes), a command, a shortcut
// key that works while the menu is closed, the key text shown, a help context, and either a
// submenu or nothing. An item with an empty name is a separator line.
//
// Usage: Menu m{{SubMenu(" ~F~ile ", 0, {MenuCommand("E~x~it", cmQuit, kbAltF4, 0, "Alt+F4")})}};
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/textui/keys.h"

namespace textui {

struct Menu;

struct MenuItem {
  std::string name;
  uint16_t command = 0;
  KeyCode key = 0;
  uint16_t help_ctx = 0;
  std::string param;              // key text shown at the right
  std::shared_ptr<Menu> submenu;  // set for a submenu item
  bool disabled = false;

  bool IsSeparator() const { return name.empty(); }
  // The hot letter in upper case, or 0.
  char HotLetter() const;
};

struct Menu {
  std::vector<MenuItem> items;
};

MenuItem MenuCommand(std::string name, uint16_t command, KeyCode key = 0, uint16_t help_ctx = 0,
                     std::string param = {});
MenuItem SubMenu(std::string name, uint16_t help_ctx, std::vector<MenuItem> items);
MenuItem MenuSeparator();

}  // namespace textui
