// The program object: the root group that owns the desktop, the menu bar and the status line,
// fetches events for every modal run (GetEvent, which an application overrides to filter every
// event of every loop), calls Idle when nothing happens, keeps the command set, the application
// palette in three modes and the screen, and repaints before it waits for input.
//
// Usage:
//   HeadlessBackend backend(80, 25);          // or TerminalBackend
//   MyApp app(backend);                       // derived from Program
//   app.SetStatusLine(...); app.SetMenuBar(...); app.SetDesktop(std::make_unique<Desktop>(r));
//   app.Run();                                // until cmQuit
//   uint16_t c = app.GetDesktop()->ExecView(*dialog);   // a modal run on the desktop
// Only one program exists at a time; views reach it through Program::Instance().
#pragma once

#include <bitset>
#include <deque>
#include <memory>
#include <vector>

#include "platform/textui/app_palette.h"
#include "platform/textui/backend.h"
#include "platform/textui/group.h"

namespace textui {

class Desktop;
class MenuBar;
class StatusLine;

class Program : public Group {
 public:
  explicit Program(Backend& backend);
  ~Program() override;
  static Program* Instance();

  // Runs the program's own event loop until cmQuit ends it.
  void Run();
  // The event fetch of every modal run: queued events first, then input; the status line turns
  // keys (and clicks on it) into its commands here. An idle call happens when there is nothing.
  void GetEvent(Event& e) override;
  // Queues an event to be fetched before any input (a key queued before a dialog opens acts in
  // the dialog).
  void PutEvent(const Event& e) { pending_.push_back(e); }
  virtual void Idle();
  void HandleEvent(Event& e) override;
  Palette GetPalette() const override;

  void SetDesktop(std::unique_ptr<Desktop> desktop);
  void SetMenuBar(std::unique_ptr<MenuBar> menu_bar);
  void SetStatusLine(std::unique_ptr<StatusLine> status_line);
  Desktop* GetDesktop() const { return desktop_; }
  MenuBar* GetMenuBar() const { return menu_bar_; }
  StatusLine* GetStatusLine() const { return status_line_; }

  // The innermost modal view (the program itself when no modal run is open) and the help
  // context of its focused view.
  View* TopModal() const { return modal_stack_.empty() ? nullptr : modal_stack_.back(); }
  uint16_t FocusedHelpCtx() const;
  void PushModal(View* v) { modal_stack_.push_back(v); }
  void PopModal() { if (!modal_stack_.empty()) modal_stack_.pop_back(); }

  // Palette.
  PaletteMode Mode() const { return mode_; }
  void SetMode(PaletteMode mode) { mode_ = mode; Invalidate(); }
  AppPalette& Palettes() { return palettes_; }
  uint8_t PaletteEntry(int index) const { return palettes_.Get(mode_, index); }
  void SetPaletteEntry(int index, uint8_t attr) { palettes_.Set(mode_, index, attr); Invalidate(); }

  // Commands. The window commands (cmClose, cmZoom, cmResize, cmNext, cmPrev) are on only
  // while a window can take them: the window of the innermost modal run, or the desktop's
  // current window when no window runs modally (close, zoom, move/resize by its flags); next
  // and previous while the desktop has another window to go to. That comes on top of what
  // SetCommandEnabled says.
  bool IsCommandEnabled(uint16_t c) const { return !disabled_[c] && !no_window_for_[c]; }
  void SetCommandEnabled(uint16_t c, bool on);

  // Screen.
  ScreenBuffer& Screen() { return screen_; }
  void Invalidate() { dirty_ = true; }
  void UpdateScreen();          // repaint now if something changed, and present it
  void Repaint() { dirty_ = true; UpdateScreen(); }
  void Sleep(int ms);           // present the screen, then let time pass without reacting
  uint64_t NowMs() const { return backend_.NowMs(); }
  void Suspend();               // hand the terminal to a child program
  void Resume();                // take it back and redraw everything
  Backend& GetBackend() { return backend_; }
  bool Aborted() const { return backend_.Closed(); }

  // Frees `view` once the current event has been handled.
  void Bury(View* view);
  // How long GetEvent waits for input before it calls Idle (milliseconds).
  int idle_wait_ms_ = 50;

 protected:
  // The screen took a new size.
  virtual void ScreenResized();

 private:
  void PaintAll();
  void UpdateWindowCommands();
  void PlaceCursor();
  void FreeGraveyard();

  Backend& backend_;
  ScreenBuffer screen_;
  PaletteMode mode_;
  AppPalette palettes_;
  std::bitset<65536> disabled_;
  std::bitset<65536> no_window_for_;
  bool commands_changed_ = false;
  bool dirty_ = true;
  uint16_t shown_help_ctx_ = 0xFFFF;
  std::deque<Event> pending_;
  std::vector<View*> modal_stack_;
  std::vector<std::pair<size_t, View*>> graveyard_;
  Desktop* desktop_ = nullptr;
  MenuBar* menu_bar_ = nullptr;
  StatusLine* status_line_ = nullptr;
};

}  // namespace textui
