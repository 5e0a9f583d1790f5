// The frame's menu bar and status line as data: texts (code page 437, tildes around hot
// letters), shown key texts, key codes, commands and help contexts. The frame turns these into
// framework views; keeping them as plain tables lets them be checked without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kirva::shell {

struct MenuItemSpec {
  std::string text;      // empty: a separator line
  std::string key_text;  // shown shortcut, may be empty
  std::uint16_t key_code;
  std::uint16_t command;
  std::uint16_t help_context;
};

struct MenuSpec {
  std::string title;
  std::vector<MenuItemSpec> items;
};

struct StatusKeySpec {
  std::string text;  // empty: active but not shown
  std::uint16_t key_code;
  std::uint16_t command;
};

struct StatusDefSpec {
  std::uint16_t min_context;
  std::uint16_t max_context;
  std::vector<StatusKeySpec> keys;
};

// File, Tools and Help (full mode only).
std::vector<MenuSpec> MenuBarSpec();

// The status line definitions in the order the framework searches them.
std::vector<StatusDefSpec> StatusLineSpec(bool single_tool);

// The hidden keys every definition but the first carries.
std::vector<StatusKeySpec> CommonStatusKeys();

}  // namespace kirva::shell
