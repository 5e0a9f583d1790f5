// The kirvatls application object: builds the screen of full or single-tool mode (title line
// and clock, menu bar, desktop, status line), filters every event of every event loop (F4, the
// quit keys, help, the right mouse button), routes commands to the tools and keeps the
// application-wide state the tools share (single-tool settings, the open blackout screen, the
// notepad and help windows, the backup-running flag).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/textui/program.h"
#include "platform/textui/window.h"
#include "tools/help/help_controller.h"
#include "tools/shell/clock_view.h"
#include "tools/shell/colour_scheme.h"
#include "tools/shell/frame_services.h"
#include "tools/shell/saved_screen.h"
#include "tools/shell/start_options.h"

namespace kirva::shell {

class ToolsApplication : public textui::Program {
 public:
  // `colour_scheme` is the colour file's scheme in use, or no value for the standard colours.
  ToolsApplication(textui::Backend& backend, const StartOptions& options, SavedScreen saved_screen,
                   std::optional<ColourScheme> colour_scheme, FrameServices services);
  ~ToolsApplication() override;

  void GetEvent(textui::Event& e) override;
  void Idle() override;
  void HandleEvent(textui::Event& e) override;

  // Shows a tool window: in single-tool mode without its close icon, run modally on the desktop
  // and destroyed when closed (the call returns then); in full mode inserted into the desktop
  // (the call returns at once). Returns the window while it stays on the desktop, else null.
  textui::Window* ShowToolWindow(std::unique_ptr<textui::Window> window);

  // Ends the process at once with `exit_code` (the refused password). When the terminate
  // service returns (tests), every modal run ends and the event loop stops.
  void TerminateProcess(int exit_code);

  // The topic command 1701 asks for (single-tool help keeps its start topic, then Using help).
  std::uint16_t GeneralHelpTopic() const;

  const StartOptions& Options() const { return options_; }
  FrameServices& Services() { return services_; }
  bool SingleTool() const { return options_.single_tool; }
  // 0 after a normal end; the code TerminateProcess was given otherwise.
  int ExitCode() const { return exit_code_; }

  // State shared with the tools.
  textui::View* blackout_ = nullptr;      // the blackout screen while it shows
  textui::View* notepad_ = nullptr;       // the one notepad window, if open
  textui::View* help_window_ = nullptr;   // the help window, if open
  bool help_window_open_ = false;
  std::unique_ptr<help::HelpController> help_;  // made at the first help request
  bool backup_running_ = false;

 private:
  void BuildDesktop();
  void BuildStatusLine();
  void BuildMenuBar();
  void SetApplicationPaletteEntries();
  void ApplyColourScheme(const ColourScheme& scheme);
  // The command handler's tool part; true when the command was one of the application's.
  bool RunCommand(std::uint16_t command);
  void HandleCommandNow(std::uint16_t command);
  bool InModalRun() const;

  StartOptions options_;
  SavedScreen saved_screen_;
  FrameServices services_;
  ClockView* clock_ = nullptr;
  int exit_code_ = 0;
  bool terminating_ = false;
};

}  // namespace kirva::shell
