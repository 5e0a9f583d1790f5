/*
 * Lays out a status line, an optional menu bar and a desktop between them, then records the events
 * fetched and the commands left unhandled.
 */
#include "platform/textui/test_app.h"

namespace textui {

TestApp::TestApp(HeadlessBackend& b, Menu menu, std::vector<StatusDef> status)
    : Program(b), backend(b) {
  Point s = Size();
  bool has_menu = !menu.items.empty();
  if (status.empty()) status.push_back(StatusDef{0, 0xFFFF, {}});
  SetStatusLine(std::make_unique<StatusLine>(Rect(0, s.y - 1, s.x, s.y), std::move(status)));
  if (has_menu) SetMenuBar(std::make_unique<MenuBar>(Rect(0, 0, s.x, 1), std::move(menu)));
  SetDesktop(std::make_unique<Desktop>(Rect(0, has_menu ? 1 : 0, s.x, s.y - 1)));
}

void TestApp::GetEvent(Event& e) {
  Program::GetEvent(e);
  if (e.what == evNothing) return;
  // Runs before the recording, so `fetched` holds the event as the filter left it.
  if (filter) filter(e);
  fetched.push_back(e);
}

void TestApp::HandleEvent(Event& e) {
  Program::HandleEvent(e);
  if (e.what == evCommand) {
    commands.push_back(e.message.command);
    ClearEvent(e);
  }
}

}  // namespace textui
