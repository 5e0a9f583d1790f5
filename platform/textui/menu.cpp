/*
 * Builds the plain structs that describe a menu and reads the hot letter of an item from its name.
 */
#include "platform/textui/menu.h"

namespace textui {

char MenuItem::HotLetter() const {
  size_t t = name.find('~');
  // A tilde that ends the name has no letter after it, so it gives 0 like a name without one.
  if (t == std::string::npos || t + 1 >= name.size()) return 0;
  char c = name[t + 1];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c;
}

MenuItem MenuCommand(std::string name, uint16_t command, KeyCode key, uint16_t help_ctx,
                     std::string param) {
  MenuItem m;
  m.name = std::move(name);
  m.command = command;
  m.key = key;
  m.help_ctx = help_ctx;
  m.param = std::move(param);
  return m;
}

MenuItem SubMenu(std::string name, uint16_t help_ctx, std::vector<MenuItem> items) {
  MenuItem m;
  m.name = std::move(name);
  m.help_ctx = help_ctx;
  m.submenu = std::make_shared<Menu>(Menu{std::move(items)});
  return m;
}

MenuItem MenuSeparator() { return MenuItem{}; }

}  // namespace textui
