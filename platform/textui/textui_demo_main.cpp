// A small program of the framework on the terminal backend, used by the terminal test: a menu
// bar, a window with a frame of box characters, a status line, and a log of every key (its
// BIOS code), mouse press and command the event fetch sees. F2 shows a message box, F3 the file
// dialog, F7 the change-directory dialog, F9 runs a child program around Suspend and Resume
// (the child sends an interrupt to its whole process group, as Ctrl+C typed in it would, and
// then "Press any key..." waits for one key); Alt+X ends it.
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>

#include "platform/dos/command_interpreter.h"
#include "platform/textui/chdir_dialog.h"
#include "platform/textui/commands.h"
#include "platform/textui/file_dialog.h"
#include "platform/textui/message_box.h"
#include "platform/textui/system_error.h"
#include "platform/textui/desktop.h"
#include "platform/textui/menu_view.h"
#include "platform/textui/program.h"
#include "platform/textui/status_line.h"
#include "platform/textui/terminal_backend.h"
#include "platform/textui/window.h"

namespace {

using namespace textui;

std::deque<std::string> g_log;

void Log(const std::string& line) {
  g_log.push_back(line);
  while (g_log.size() > 12) g_log.pop_front();
  if (Program* p = Program::Instance()) p->Invalidate();
}

class LogView : public View {
 public:
  explicit LogView(const Rect& r) : View(r) { grow_mode_ = gfGrowHiX | gfGrowHiY; }
  void Draw() override {
    for (int y = 0; y < size_.y; ++y) {
      DrawBuffer b(size_.x);
      b.MoveChar(0, ' ', GetColor(6), size_.x);
      if (y < static_cast<int>(g_log.size())) b.MoveStr(1, g_log[static_cast<size_t>(y)], GetColor(6));
      WriteLine(0, y, size_.x, 1, b);
    }
  }
  Palette GetPalette() const override { return "\x01\x02\x03\x04\x05\x06\x07"; }
};

class DemoApp : public Program {
 public:
  explicit DemoApp(TerminalBackend& b) : Program(b), terminal_(b) {
    Point s = Size();
    SetStatusLine(std::make_unique<StatusLine>(
        Rect(0, s.y - 1, s.x, s.y),
        std::vector<StatusDef>{{0, 0xFFFF,
                                {{"~Alt+X~ Exit", kbAltX, cmQuit},
                                 {"~F5~ Zoom", kbF5, cmZoom},
                                 {"", kbCtrlF5, cmResize}}}}));
    SetMenuBar(std::make_unique<MenuBar>(
        Rect(0, 0, s.x, 1),
        Menu{{SubMenu(" ~F~ile ", 0, {MenuCommand("E~x~it", cmQuit, 0, 0, "Alt+X")})}}));
    SetDesktop(std::make_unique<Desktop>(Rect(0, 1, s.x, s.y - 1)));
    auto w = std::make_unique<Window>(Rect(2, 1, 60, 17), "Demo", 1);
    w->Insert(std::make_unique<LogView>(w->InteriorRect()));
    GetDesktop()->Insert(std::move(w));
  }

  void HandleEvent(Event& e) override {
    Program::HandleEvent(e);
    if (e.what != evKeyDown) return;
    char line[120];
    switch (e.key.code) {
      case kbF2:
        ClearEvent(e);
        std::snprintf(line, sizeof line, "answer %u",
                      MessageBox("\x03" "Do you still wish to continue?", mfConfirmation | mfYesNoCancel));
        Log(line);
        break;
      case kbF3: {
        ClearEvent(e);
        FileDialog d("*.*", "Edit A File", "~N~ame", fdOpenButton | fdHelpButton, 100);
        uint16_t c = GetDesktop()->ExecView(d);
        Log("file " + std::to_string(c) + " " + d.FileName());
        break;
      }
      case kbF7: {
        ClearEvent(e);
        ChDirDialog d("Change Directory", cdHelpButton, 165);
        uint16_t c = GetDesktop()->ExecView(d);
        Log("directory " + std::to_string(c) + " " + d.Directory());
        break;
      }
      case kbF9: {
        ClearEvent(e);
        Suspend();
        auto r = dos::RunCommandLine("echo child-ran; kill -INT 0");
        std::fputs("Press any key...", stdout);
        std::fflush(stdout);
        bool key = terminal_.WaitForKeySuspended();
        Resume();
        Log("child exit " + std::to_string(r.value) + (key ? " key" : " no key"));
        break;
      }
      default: break;
    }
  }

  void GetEvent(Event& e) override {
    Program::GetEvent(e);
    char line[80];
    if (e.what == evKeyDown) {
      std::snprintf(line, sizeof line, "key %04X shift %02X", e.key.code, e.key.shift);
      Log(line);
    } else if (e.what == evMouseDown || e.what == evMouseUp) {
      std::snprintf(line, sizeof line, "mouse %s %d %d button %d%s", e.what == evMouseDown ? "down" : "up",
                    e.mouse.where.x, e.mouse.where.y, e.mouse.buttons, e.mouse.double_click ? " double" : "");
      Log(line);
    } else if (e.what == evCommand) {
      std::snprintf(line, sizeof line, "command %u", e.message.command);
      Log(line);
    }
  }

 private:
  TerminalBackend& terminal_;
};

}  // namespace

int main() {
  std::string error;
  auto backend = TerminalBackend::Open(STDIN_FILENO, STDOUT_FILENO, &error);
  if (!backend) {
    std::fprintf(stderr, "textui_demo: %s\n", error.c_str());
    return 1;
  }
  {
    DemoApp app(*backend);
    InstallSystemErrorPrompt();
    Log(std::string("utf8 ") + (backend->Utf8() ? "yes" : "no") + " colours " + std::to_string(backend->Colors()));
    app.Run();
    RemoveSystemErrorPrompt();
  }
  backend.reset();
  std::printf("textui_demo: ended\n");
  return 0;
}
