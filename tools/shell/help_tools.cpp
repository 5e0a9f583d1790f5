/*
 * Opens the help window for both help commands through one controller, which the first call
 * creates and the application then keeps. The show mode is worked out afresh on each call, whereas
 * the help file name and the single-tool setting are fixed when the controller is made.
 */
#include "tools/shell/help_tools.h"

#include "tools/shell/commands.h"
#include "tools/shell/tools_application.h"

namespace kirva::shell {
namespace {

help::HelpController& Help(ToolsApplication& app) {
  if (app.help_ == nullptr) {
    help::HelpSettings settings;
    settings.help_file_name = app.Options().help_file_name;
    settings.single_tool = app.SingleTool();
    // The lambda reads help_ when it is called, not when it is made, since help_ is still null
    // here.
    settings.on_open_changed = [&app](bool open) {
      app.help_window_open_ = open;
      app.help_window_ = open ? app.help_->window() : nullptr;
    };
    app.help_ = std::make_unique<help::HelpController>(std::move(settings));
  }
  return *app.help_;
}

// Blackout is tested first, so it decides even while a backup runs.
help::HelpShowMode ShowMode(const ToolsApplication& app) {
  if (app.blackout_ != nullptr) return help::HelpShowMode::kModalOverApplication;
  if (app.backup_running_ || app.SingleTool()) return help::HelpShowMode::kModalOnDesktop;
  return help::HelpShowMode::kDesktopWindow;
}

void OpenHelpAt(ToolsApplication& app, std::uint16_t topic) { Help(app).OpenHelp(app, topic, ShowMode(app)); }

}  // namespace

void RunGeneralHelp(ToolsApplication& app) { OpenHelpAt(app, app.GeneralHelpTopic()); }

void RunUsingHelp(ToolsApplication& app) { OpenHelpAt(app, hc::kUsingHelp); }

}  // namespace kirva::shell
