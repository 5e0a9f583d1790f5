// A program on the headless backend for tests of views: a full layout (menu bar on row 0,
// desktop, status line on the last row), every fetched event recorded, and helpers to read the
// screen. Part of the library so that tests of other folders can drive their windows with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/textui/desktop.h"
#include "platform/textui/headless_backend.h"
#include "platform/textui/menu_view.h"
#include "platform/textui/program.h"
#include "platform/textui/status_line.h"

namespace textui {

class TestApp : public Program {
 public:
  // A desktop over the whole screen but the last row, where the status line goes; a menu bar
  // on row 0 when `menu` has items.
  TestApp(HeadlessBackend& backend, Menu menu = {}, std::vector<StatusDef> status = {});

  void GetEvent(Event& e) override;
  // Every event the fetch handed out, in order (evNothing left out).
  std::vector<Event> fetched;
  // Called for each fetched event; it may change it (an application's event filter).
  std::function<void(Event&)> filter;
  // Commands that reached the program unhandled.
  std::vector<uint16_t> commands;
  void HandleEvent(Event& e) override;

  HeadlessBackend& backend;
  // The screen as painted now.
  std::string Row(int y) { UpdateScreen(); return Screen().Text(y); }
  Cell At(int x, int y) { UpdateScreen(); return Screen().At(x, y); }
};

}  // namespace textui
