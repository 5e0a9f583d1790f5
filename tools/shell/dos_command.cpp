#include "tools/shell/dos_command.h"

#include <memory>
#include <string>

#include "platform/dos/critical_error.h"
#include "platform/textui/button.h"
#include "platform/textui/desktop.h"
#include "platform/textui/dialog.h"
#include "platform/textui/history.h"
#include "platform/textui/input_line.h"
#include "platform/textui/label.h"
#include "tools/shell/commands.h"
#include "tools/shell/dos_command_line.h"
#include "tools/shell/tools_application.h"

namespace kirva::shell {
namespace {

constexpr int kCommandLineMaxLength = 255;

class RunDosDialog : public textui::Dialog {
 public:
  RunDosDialog() : Dialog(textui::Rect(0, 0, 70, 7), "Run DOS Program") {
    options_ |= textui::ofCentered;
    help_ctx_ = hc::kRunDosCommand;
    line_ = Insert(std::make_unique<textui::InputLine>(textui::Rect(15, 2, 66, 3), kCommandLineMaxLength));
    Insert(std::make_unique<textui::Label>(textui::Rect(1, 2, 15, 3), "Command ~L~ine", line_));
    Insert(std::make_unique<textui::History>(textui::Rect(66, 2, 69, 3), line_, kDosCommandHistory));
    Insert(std::make_unique<textui::Button>(textui::Rect(30, 4, 43, 6), "~O~K", cmd::kOk, textui::bfDefault));
    Insert(std::make_unique<textui::Button>(textui::Rect(44, 4, 57, 6), "Cancel", cmd::kCancel, textui::bfNormal));
    line_->Select();
  }

  const std::string& Line() const { return line_->Text(); }

 private:
  textui::InputLine* line_ = nullptr;
};

}  // namespace

void RunDosCommand(ToolsApplication& app) {
  auto dialog = std::make_unique<RunDosDialog>();
  const std::uint16_t end = app.GetDesktop()->ExecView(*dialog);
  const std::string line = dialog->Line();
  dialog.reset();
  if (end != cmd::kOk || IsBlankCommandLine(line)) return;
  FrameServices& services = app.Services();
  // While the child has the screen, a critical error cannot ask: it fails at once.
  dos::CriticalErrorPromptOff prompt_off;
  app.Suspend();
  services.run_command_line(line);
  services.write_standard_output("Press any key...");
  services.wait_for_key();
  // The terminal keeps what the children wrote: the next child's output, or the shell's line,
  // starts below this prompt, not over it.
  services.write_standard_output("\r\n");
  app.Resume();
}

void RunDosShell(ToolsApplication& app) {
  FrameServices& services = app.Services();
  dos::CriticalErrorPromptOff prompt_off;
  app.Suspend();
  // The interpreter starts on the next line: the host's shell prints its prompt at once, where
  // the DOS interpreter began with a line break of its own.
  services.write_standard_output("Type EXIT to return...\r\n");
  services.run_shell();
  app.Resume();
}

}  // namespace kirva::shell
