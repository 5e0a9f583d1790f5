// The frame's menu bar and status line as data: texts (code page 437, tildes around hot
// letters), shown key texts, key codes, commands and help contexts. The frame turns these into
// framework views; keeping them as plain tables lets them be checked without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kirva::shell {

struct MenuItemRow {
  std::string text;      // empty: a separator line
  std::string key_text;  // shown shortcut, may be empty
  std::uint16_t key_code;
  std::uint16_t command;
  std::uint16_t help_context;
};

struct MenuRow {
  std::string title;
  std::vector<MenuItemRow> items;
};

struct StatusKeyRow {
  std::string text;  // empty: active but not shown
  std::uint16_t key_code;
  std::uint16_t command;
};

struct StatusDefRow {
  std::uint16_t min_context;
  std::uint16_t max_context;
  std::vector<StatusKeyRow> keys;
};

// File, Tools and Help (full mode only).
std::vector<MenuRow> MenuBarTable();

// The status line definitions in the order the framework searches them.
std::vector<StatusDefRow> StatusLineTable(bool single_tool);

// The hidden keys every definition but the first carries.
std::vector<StatusKeyRow> CommonStatusKeys();

}  // namespace kirva::shell
