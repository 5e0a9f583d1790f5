// The entry point of the online help for the application frame: opens the help window at a
// topic, or switches the open window to it (without bringing it to the front). At most one
// help window exists; the controller knows whether it is open.
//
// The frame says how the window is shown: as a desktop window (full mode), modally on the
// desktop (single-tool mode, or while a backup or restore runs) or modally over the whole
// application (while the blackout screen shows). Modal runs return when the window is closed.
// The help file is opened anew for each window and closed with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/textui/program.h"
#include "tools/help/help_stream.h"
#include "tools/help/help_window.h"

namespace kirva::help {

enum class HelpShowMode { kDesktopWindow, kModalOnDesktop, kModalOverApplication };

// Opens the named help file for reading; null when it cannot be opened.
using HelpStreamOpener = std::function<std::unique_ptr<HelpStream>(const std::string& name)>;
// Shows an error message box with an OK button.
using HelpErrorReporter = std::function<void(const std::string& text)>;

struct HelpSettings {
  std::string help_file_name;  // code page 437, as the start-up switches and file search left it
  bool single_tool = false;
  HelpStreamOpener open_stream;  // the DOS layer's file when empty
  HelpErrorReporter report_error;  // an error message box when empty
  HelpOutputPrompts output_prompts = StandardOutputPrompts();
  // Told when a help window comes and when it goes (the frame's help-window-open flag).
  std::function<void(bool open)> on_open_changed{};
};

class HelpController {
 public:
  explicit HelpController(HelpSettings settings) : settings_(std::move(settings)) {}
  ~HelpController();
  HelpController(const HelpController&) = delete;
  HelpController& operator=(const HelpController&) = delete;

  void OpenHelp(textui::Program& program, std::uint16_t topic, HelpShowMode mode);

  bool IsOpen() const { return window_ != nullptr; }
  HelpWindow* window() const { return window_; }

  // Where a new help window goes inside a desktop of this extent.
  static textui::Rect Placement(const textui::Rect& desktop_extent);

 private:
  HelpSettings settings_;
  HelpWindow* window_ = nullptr;
};

}  // namespace kirva::help
