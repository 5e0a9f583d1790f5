#include "tools/shell/tools_application.h"

#include "platform/textui/desktop.h"
#include "platform/textui/menu_view.h"
#include "platform/textui/status_line.h"
#include "platform/textui/system_error.h"
#include "tools/shell/commands.h"
#include "tools/shell/clock_text.h"
#include "tools/shell/event_filter.h"
#include "tools/shell/frame_tables.h"
#include "tools/shell/saved_screen_view.h"
#include "tools/shell/title_line.h"
#include "tools/shell/tool_routes.h"

namespace kirva::shell {
namespace {

// Help window (128..135), title line (136) and clock (137) in colour, black-and-white and
// monochrome.
constexpr std::uint8_t kColourEntries[] = {0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E, 0x0F, 0x0F};
constexpr std::uint8_t kBlackWhiteEntries[] = {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70, 0x07, 0x07};

FilterInput ToFilterInput(const textui::Event& e) {
  if (e.what == textui::evKeyDown) return {FilterInput::Kind::kKey, e.key.code};
  if (e.what == textui::evCommand) return {FilterInput::Kind::kCommand, e.message.command};
  if (e.what == textui::evMouseDown && (e.mouse.buttons & textui::mbRightButton)) {
    return {FilterInput::Kind::kRightMouseDown, 0};
  }
  return {};
}

bool IsToolCommand(std::uint16_t command) {
  return command == cmd::kCalculator || command == cmd::kNotepad || command == cmd::kCalendar ||
         command == cmd::kRunDosCommand;
}

}  // namespace

ToolsApplication::ToolsApplication(textui::Backend& backend, const StartOptions& options, SavedScreen saved_screen,
                                   std::optional<ColourScheme> colour_scheme, FrameServices services)
    : Program(backend), options_(options), saved_screen_(std::move(saved_screen)), services_(std::move(services)) {
  SetApplicationPaletteEntries();
  BuildDesktop();
  BuildStatusLine();
  if (!options_.single_tool) BuildMenuBar();
  if (colour_scheme) ApplyColourScheme(*colour_scheme);
  const int width = Size().x;
  if (!options_.single_tool) Insert(std::make_unique<TitleLine>(textui::Rect(0, 0, width, 1)));
  // The clock keeps to the right edge: columns 69 to 79 of an 80-column screen.
  clock_ = Insert(std::make_unique<ClockView>(textui::Rect(width - kClockWidth, 0, width, 1), services_.time_of_day));
  clock_->grow_mode_ = textui::gfGrowLoX | textui::gfGrowHiX;
  if (options_.single_tool) PutEvent(textui::Event::Command(StartCommand(options_.start_tool)));
  // DOS critical errors (no disk, write protection, the printer not ready) ask Retry or Cancel;
  // the backup and restore switch the prompt off for their own status codes.
  textui::InstallSystemErrorPrompt();
}

ToolsApplication::~ToolsApplication() {
  // The notepad tells the frame when it goes; it goes first, while the frame is still whole.
  if (notepad_ != nullptr && notepad_->Owner() != nullptr) notepad_->Owner()->Remove(notepad_);
  textui::RemoveSystemErrorPrompt();
}

void ToolsApplication::BuildDesktop() {
  // Full mode: title line on row 0, menu bar on row 1. Single-tool mode: only the clock on row 0,
  // with the caller's row 0 beside it.
  const textui::Point size = Size();
  const int top = options_.single_tool ? 1 : 2;
  auto desktop = std::make_unique<textui::Desktop>(textui::Rect(0, top, size.x, size.y - 1));
  if (options_.single_tool) {
    auto background = std::make_unique<SavedScreenView>(desktop->GetExtent(), saved_screen_);
    background->grow_mode_ = textui::gfGrowHiX | textui::gfGrowHiY;
    desktop->SetBackground(std::move(background));
    Insert(std::make_unique<SavedScreenView>(textui::Rect(0, 0, size.x, 1), saved_screen_))->grow_mode_ =
        textui::gfGrowHiX;
  }
  SetDesktop(std::move(desktop));
}

void ToolsApplication::BuildStatusLine() {
  std::vector<textui::StatusDef> defs;
  for (const StatusDefRow& row : StatusLineTable(options_.single_tool)) {
    textui::StatusDef def{row.min_context, row.max_context, {}};
    for (const StatusKeyRow& k : row.keys) def.items.push_back({k.text, k.key_code, k.command});
    defs.push_back(std::move(def));
  }
  const textui::Point size = Size();
  SetStatusLine(std::make_unique<textui::StatusLine>(textui::Rect(0, size.y - 1, size.x, size.y), std::move(defs)));
}

void ToolsApplication::BuildMenuBar() {
  textui::Menu bar;
  for (const MenuRow& menu : MenuBarTable()) {
    std::vector<textui::MenuItem> items;
    for (const MenuItemRow& item : menu.items) {
      items.push_back(item.text.empty() ? textui::MenuSeparator()
                                        : textui::MenuCommand(item.text, item.command, item.key_code,
                                                              item.help_context, item.key_text));
    }
    bar.items.push_back(textui::SubMenu(menu.title, hc::kNoContext, std::move(items)));
  }
  SetMenuBar(std::make_unique<textui::MenuBar>(textui::Rect(0, 1, Size().x, 2), std::move(bar)));
}

void ToolsApplication::SetApplicationPaletteEntries() {
  for (int i = 0; i < 10; ++i) {
    Palettes().Set(textui::PaletteMode::kColor, 128 + i, kColourEntries[i]);
    Palettes().Set(textui::PaletteMode::kBlackWhite, 128 + i, kBlackWhiteEntries[i]);
    Palettes().Set(textui::PaletteMode::kMonochrome, 128 + i, kBlackWhiteEntries[i]);
  }
}

void ToolsApplication::ApplyColourScheme(const ColourScheme& scheme) {
  for (const PaletteSetting& s : PaletteSettingsOf(scheme)) SetPaletteEntry(s.entry, s.colour);
  Repaint();
}

void ToolsApplication::GetEvent(textui::Event& e) {
  if (terminating_) {
    textui::ClearEvent(e);
    if (InModalRun()) TopModal()->EndModal(cmd::kCancel);
    else EndModal(cmd::kQuit);
    return;
  }
  Program::GetEvent(e);
  const FilterDecision d = FilterEvent(ToFilterInput(e), {options_.single_tool, blackout_ != nullptr});
  switch (d.action) {
    case FilterAction::kPass:
      break;
    case FilterAction::kPassAsCommand:
      e = textui::Event::Command(d.command);
      break;
    case FilterAction::kPassAsEscape:
      e = textui::Event::Key(textui::kbEsc);
      break;
    case FilterAction::kOpenBlackout:
      textui::ClearEvent(e);
      HandleCommandNow(cmd::kBlackout);
      break;
    case FilterAction::kHandleHelp:
      textui::ClearEvent(e);
      HandleCommandNow(cmd::kGeneralHelp);
      break;
    case FilterAction::kCloseToolWindow:
      textui::ClearEvent(e);
      if (View* top = TopModal(); top != nullptr && top != this) top->EndModal(cmd::kClose);
      break;
    case FilterAction::kDiscard:
      textui::ClearEvent(e);
      break;
  }
}

void ToolsApplication::Idle() {
  Program::Idle();
  if (clock_ != nullptr) clock_->Update();
}

void ToolsApplication::HandleEvent(textui::Event& e) {
  // The notepad's own hot keys (Ctrl+M for the right margin) win over the menu keys.
  if (e.what == textui::evKeyDown && notepad_ != nullptr && notepad_->GetState(textui::sfFocused)) {
    notepad_->HandleEvent(e);
    if (e.what == textui::evNothing) return;
  }
  Program::HandleEvent(e);
  if (e.what == textui::evCommand && RunCommand(e.message.command)) textui::ClearEvent(e);
}

void ToolsApplication::HandleCommandNow(std::uint16_t command) { RunCommand(command); }

bool ToolsApplication::RunCommand(std::uint16_t command) {
  bool known = false;
  for (const ToolRoute& route : ToolRoutes()) {
    if (route.command == command) {
      route.run(*this);
      known = true;
      break;
    }
  }
  // A single tool has been run modally and is closed by now: the program ends, unless the
  // command came from inside another modal run (help asked for from the tool itself).
  const bool ends_single_tool =
      IsToolCommand(command) ||
      ((command == cmd::kGeneralHelp || command == cmd::kUsingHelp) && options_.start_tool == StartTool::kOnlineHelp);
  if (options_.single_tool && ends_single_tool && !InModalRun()) PutEvent(textui::Event::Command(cmd::kQuit));
  return known || ends_single_tool;
}

std::uint16_t ToolsApplication::GeneralHelpTopic() const {
  if (options_.single_tool && options_.start_tool == StartTool::kOnlineHelp) {
    return help_window_open_ ? hc::kUsingHelp : static_cast<std::uint16_t>(options_.start_help_topic);
  }
  return FocusedHelpCtx();
}

textui::Window* ToolsApplication::ShowToolWindow(std::unique_ptr<textui::Window> window) {
  if (!options_.single_tool) return GetDesktop()->Insert(std::move(window));
  window->flags_ &= static_cast<std::uint8_t>(~textui::wfClose);
  GetDesktop()->ExecView(*window);
  return nullptr;
}

void ToolsApplication::TerminateProcess(int exit_code) {
  exit_code_ = exit_code;
  terminating_ = true;
  if (services_.terminate) services_.terminate(exit_code);
  // Only reached when the terminate service returns (tests): GetEvent now ends every modal
  // run, innermost first, and then the event loop.
}

bool ToolsApplication::InModalRun() const {
  const View* top = TopModal();
  return top != nullptr && top != this;
}

}  // namespace kirva::shell
