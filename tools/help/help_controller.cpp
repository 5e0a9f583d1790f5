/*
 * Opens the help window and keeps track of it while it is open. OpenHelp either switches the open
 * window to another topic or opens the help file, builds a window around it and hands that to the
 * desktop or runs it modally. The controller holds a bare pointer only, which the window's
 * on_closed callback resets, so the callback and the pointer must be in place before the window is
 * shown.
 */
#include "tools/help/help_controller.h"

#include "platform/textui/desktop.h"
#include "platform/textui/message_box.h"
#include "tools/help/help_dos_files.h"

namespace kirva::help {

// The window can outlive the controller, and its callback holds `this`, so the callback is taken
// away first.
HelpController::~HelpController() {
  if (window_ != nullptr) window_->on_closed = nullptr;
}

textui::Rect HelpController::Placement(const textui::Rect& desktop_extent) {
  textui::Rect r = desktop_extent;
  r.Grow(-5, -5);
  r.Move(0, -3);
  return r;
}

void HelpController::OpenHelp(textui::Program& program, std::uint16_t topic, HelpShowMode mode) {
  // With a window open, `mode` is ignored: the window stays as it was first shown and only its
  // topic changes.
  if (window_ != nullptr) {
    window_->viewer().SwitchToTopic(topic);
    return;
  }
  textui::Desktop* desktop = program.GetDesktop();
  if (desktop == nullptr) return;
  std::unique_ptr<HelpStream> stream = settings_.open_stream ? settings_.open_stream(settings_.help_file_name)
                                                              : OpenDosHelpStream(settings_.help_file_name);
  std::unique_ptr<HelpFile> file = stream ? HelpFile::Open(std::move(stream)) : nullptr;
  // Reached when the stream cannot be opened and also when the file's index is bad. A file without
  // help data does open, and its topics then show the no-help text.
  if (file == nullptr) {
    const std::string text = "Could not open the help file named " + settings_.help_file_name + ".";
    if (settings_.report_error) {
      settings_.report_error(text);
    } else {
      textui::MessageBox(text, textui::mfError | textui::mfOKButton);
    }
    return;
  }

  textui::Rect bounds = Placement(desktop->GetExtent());
  // The program, not the desktop, runs this window, so bounds relative to the desktop are moved by
  // the desktop's origin.
  if (mode == HelpShowMode::kModalOverApplication) bounds.Move(desktop->Origin().x, desktop->Origin().y);
  auto window = std::make_unique<HelpWindow>(bounds, std::move(file), topic, settings_.single_tool);
  if (mode == HelpShowMode::kModalOverApplication) window->KeepWithin(desktop->GetBounds());
  window->on_closed = [this] {
    window_ = nullptr;
    if (settings_.on_open_changed) settings_.on_open_changed(false);
  };
  window->output_prompts = settings_.output_prompts;
  // Taken before ownership may move to the desktop below, which leaves `window` null.
  window_ = window.get();
  // Told before the switch, because a modal run returns only after the window has closed.
  if (settings_.on_open_changed) settings_.on_open_changed(true);

  switch (mode) {
    case HelpShowMode::kDesktopWindow:
      desktop->Insert(std::move(window));
      break;
    case HelpShowMode::kModalOnDesktop:
      if (settings_.single_tool) window->flags_ &= static_cast<std::uint8_t>(~textui::wfClose);
      // Passed by reference: the window still belongs to this function and is destroyed when it
      // returns.
      desktop->ExecView(*window);
      break;
    case HelpShowMode::kModalOverApplication:
      program.ExecView(*window);
      break;
  }
}

}  // namespace kirva::help
