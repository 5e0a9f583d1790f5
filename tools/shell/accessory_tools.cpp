/*
 * Builds the accessory windows and hands their ownership to the application through
 * ShowToolWindow. Calculator and calendar share ShowCentred and are not tracked afterwards, while
 * app.notepad_ points to the open notepad until the window's closed callback clears it.
 */
#include "tools/shell/accessory_tools.h"

#include "platform/dos/dos_clock.h"
#include "platform/textui/desktop.h"
#include "tools/accessories/calculator_dialog.h"
#include "tools/accessories/calendar_window.h"
#include "tools/accessories/notepad_window.h"
#include "tools/shell/commands.h"
#include "tools/shell/tools_application.h"

namespace kirva::shell {

namespace {
void ShowCentred(ToolsApplication& app, std::unique_ptr<textui::Window> window, std::uint16_t help_ctx) {
  window->options_ |= textui::ofCentered;
  window->help_ctx_ = help_ctx;
  app.ShowToolWindow(std::move(window));
}
}  // namespace

void RunCalculator(ToolsApplication& app) {
  ShowCentred(app, accessories::NewCalculatorDialog(), hc::kCalculator);
}

void RunCalendar(ToolsApplication& app) {
  ShowCentred(app, accessories::NewCalendarWindow(dos::ReadClock().date), hc::kCalendar);
}

void RunNotepad(ToolsApplication& app) {
  if (app.notepad_ != nullptr) {
    app.notepad_->Select();
    return;
  }
  std::unique_ptr<accessories::NotepadWindow> window = accessories::NewNotepadWindow(app.GetDesktop()->GetExtent());
  // No window means nothing to show, and notepad_ stays null so the next command tries again.
  if (window == nullptr) return;
  window->closed = [&app] { app.notepad_ = nullptr; };
  // Callback and pointer are set before showing, because a modal run can close the window inside
  // ShowToolWindow; setting the pointer afterwards would leave it dangling.
  app.notepad_ = window.get();
  app.ShowToolWindow(std::move(window));
}

}  // namespace kirva::shell
