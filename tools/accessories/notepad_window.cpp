/*
 * Builds the notepad window and steers events between its menu bar and its editor. The constructor
 * reserves memory and creates the views but cannot refuse, so NewNotepadWindow follows it with
 * Valid(cmValid) and drops a window that lacks a buffer. Events go to the base class first, and a
 * command still unhandled afterwards is passed to the editor. The clipboard is shared through the
 * static editor::Editor::clipboard, which the window sets when built and clears when destroyed.
 */
#include "tools/accessories/notepad_window.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/menu_view.h"
#include "platform/textui/scroll_bar.h"
#include "tools/editor/editor_commands.h"
#include "tools/editor/indicator.h"

namespace accessories {
namespace {

using textui::MenuCommand;
using textui::MenuSeparator;
using textui::SubMenu;

// The menu bar of the window, drawn in the application's menu colours (window entries 9-14).
class NotepadMenuBar : public textui::MenuBar {
 public:
  using textui::MenuBar::MenuBar;
  // Colours are looked up through the owner: colour 1 of the bar is entry 9 of the window, which
  // NotepadWindow::GetPalette sends on to entry 2 of the application.
  textui::Palette GetPalette() const override { return "\x09\x0A\x0B\x0C\x0D\x0E"; }
};

textui::Menu NotepadMenu() {
  using namespace editor;
  using namespace textui;
  // The quoted key names are labels; the kb codes are what the bar reacts to, and an item with 0
  // there has no hot key in it. HandleEvent asks the bar for these keys, so one added here also
  // ends a pending prefix.
  return Menu{{
      SubMenu("~F~ile", 3100,
              {MenuCommand("~N~ew", cmNew, 0, 3101), MenuCommand("~O~pen...", cmOpen, kbF3, 3102, "F3"),
               MenuCommand("~S~ave", cmSave, kbF2, 3103, "F2"), MenuCommand("Save ~a~s...", cmSaveAs, 0, 3104),
               MenuSeparator(), MenuCommand("~P~rint", cmPrint, 0, 3105), MenuSeparator(),
               MenuCommand("E~x~it", cmClose, kbAltX, 0, "Alt+X")}),
      SubMenu("~E~dit", 3106,
              {MenuCommand("~U~ndo", cmUndo, 0, 3107), MenuSeparator(),
               MenuCommand("Cu~t~", cmCut, kbShiftDel, 3108, "Shift+Del"),
               MenuCommand("~C~opy", cmCopy, kbCtrlIns, 3109, "Ctrl+Ins"),
               MenuCommand("~P~aste", cmPaste, kbShiftIns, 3110, "Shift+Ins"), MenuSeparator(),
               MenuCommand("Cl~e~ar", cmClear, kbCtrlDel, 3111, "Ctrl+Del")}),
      SubMenu("~S~earch", 3112,
              {MenuCommand("~F~ind...", cmFind, 0, 3113), MenuCommand("~R~eplace...", cmReplace, 0, 3114),
               // Ctrl+L is only shown: the editor's own key binding searches again.
               MenuCommand("~S~earch again", cmSearchAgain, 0, 3115, "Ctrl+L")}),
      SubMenu("~O~ptions", 3116,
              {MenuCommand("~M~argin...", cmRightMargin, kbCtrlM, 3117, "Ctrl+M"),
               MenuCommand("Toggle ~W~rap", cmWordWrap, kbCtrlW, 3118, "Ctrl+W"),
               MenuCommand("Reformat ~P~aragraph", cmReformatParagraph, kbCtrlB, 3119, "Ctrl+B"),
               MenuCommand("Reformat ~D~ocument", cmReformatDocument, kbCtrlT, 3120, "Ctrl+T"),
               MenuCommand("~A~uto Indent", cmIndentMode, 0, 3121)}),
  }};
}

}  // namespace

NotepadWindow::NotepadWindow(const textui::Rect& bounds, NotepadBufferSizes sizes)
    : Window(bounds, "Untitled") {
  using textui::Rect;
  colors_ = textui::WindowColors::kGray;
  help_ctx_ = hcNotepad;
  grow_mode_ = textui::gfGrowHiX | textui::gfGrowHiY;
  min_size_.x = kNotepadMinWidth;
  const int w = size_.x, h = size_.y;

  // The clipboard first, then the text buffer, each while the memory figure still has it.
  if (sizes.clipboard > 0) {
    clipboard_memory_.emplace(sizes.clipboard);
    // When the reservation fails, clipboard_ stays null, and Valid(cmValid) turns the window down
    // later.
    if (clipboard_memory_->ok()) {
      // This editor is never inserted into the window, so it needs neither an area nor scroll
      // bars.
      clipboard_ = std::make_unique<editor::Editor>(Rect(0, 0, 0, 0), nullptr, nullptr, nullptr,
                                                    static_cast<editor::TextPos>(sizes.clipboard));
      clipboard_->undo_allowed = false;
    }
  }
  text_memory_.emplace(sizes.text);
  // A failed reservation is carried on as a size of 0, so that the constructor can finish and
  // leave the refusal to Valid.
  const auto text_size = static_cast<editor::TextPos>(text_memory_->ok() ? sizes.text : 0);

  menu_bar_ = Insert(std::make_unique<NotepadMenuBar>(Rect(1, 1, w - 1, 2), NotepadMenu()));
  auto* v_bar = Insert(std::make_unique<textui::ScrollBar>(Rect(w - 1, 2, w, h - 1)));
  // The standard place of the bottom bar, shortened on the left to make room for the indicator.
  auto* h_bar = Insert(std::make_unique<textui::ScrollBar>(Rect(20, h - 1, w - 2, h)));
  auto* indicator = Insert(std::make_unique<editor::Indicator>(Rect(2, h - 1, 16, h)));
  auto notepad_editor = std::make_unique<NotepadEditor>(Rect(1, 2, w - 1, h - 1), h_bar, v_bar, indicator, text_size);
  notepad_editor->grow_mode_ = textui::gfGrowHiX | textui::gfGrowHiY;
  notepad_editor->dialog = NotepadEditorDialog;
  // The callback reads editor_, which is assigned on the next line, so it must not fire before the
  // editor has been inserted.
  notepad_editor->file_changed = [this] { SetTitle(editor_->TitleText()); };
  editor_ = Insert(std::move(notepad_editor));
  // In a window 80 columns wide the editor has 78, which puts the margin at 77.
  editor_->SetRightMargin(editor_->Size().x - 1);
  editor_->SetWordWrap(true);
  if (clipboard_ != nullptr && clipboard_->IsValid()) editor::Editor::clipboard = clipboard_.get();
}

NotepadWindow::~NotepadWindow() {
  // Cleared only while it is still this window's: another notepad opened meanwhile has put its own
  // clipboard there.
  if (editor::Editor::clipboard == clipboard_.get()) editor::Editor::clipboard = nullptr;
  // Runs before the members are destroyed, so the memory reservations are still held during the
  // call.
  if (closed) closed();
}

void NotepadWindow::HandleEvent(textui::Event& event) {
  // A key the menu bar takes (its hot keys, F10, Alt with a menu letter) never reaches the
  // editor: it ends a pending prefix all the same.
  if (event.what == textui::evKeyDown && editor_->PrefixState() != 0) {
    const textui::KeyCode key = event.key.code;
    const char alt = textui::AltChar(key);
    if (key == textui::kbF10 || menu_bar_->FindHotKey(key) != 0 || (alt != 0 && menu_bar_->FindHotLetter(alt) >= 0))
      editor_->CancelPrefix();
  }
  Window::HandleEvent(event);
  // What is still a command at this point was not handled by the window or its views.
  if (event.what != textui::evCommand) return;
  // Esc through the status line ends a modal run of the notepad (its validity check asks to save).
  if (event.message.command == textui::cmCancel && GetState(textui::sfModal)) {
    EndModal(textui::cmCancel);
    ClearEvent(event);
    return;
  }
  // A current editor has already been offered the event by the base class; a second call would
  // offer it the same command twice.
  if (Current() != editor_) editor_->HandleEvent(event);
}

bool NotepadWindow::Valid(std::uint16_t command) {
  // The buffers matter for the creation check alone. Other commands, cmClose among them, go to the
  // base class, which is how the save question comes up.
  if (command == textui::cmValid && (clipboard_ == nullptr || !clipboard_->IsValid() || !editor_->IsValid())) {
    return false;
  }
  return Window::Valid(command);
}

void NotepadWindow::SizeLimits(textui::Point& min, textui::Point& max) const {
  Window::SizeLimits(min, max);
  min.x = std::max(min.x, kNotepadMinWidth);
}

textui::Palette NotepadWindow::GetPalette() const {
  // Positions 9 to 14 hold 2 to 7, the part the menu bar's palette points at.
  return "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x02\x03\x04\x05\x06\x07";
}

std::unique_ptr<NotepadWindow> NewNotepadWindow(const textui::Rect& desktop_extent) {
  textui::Rect bounds = desktop_extent;
  // A desktop of 24 rows gives bounds from 1 to 23, a window 22 rows high.
  bounds.a.y += 1;
  bounds.b.y -= 1;
  auto window = std::make_unique<NotepadWindow>(bounds, NotepadBufferSizesFor(dos::FreeMemory()));
  // Returning here destroys the window, which gives its reservations back and clears the shared
  // clipboard pointer.
  if (!window->Valid(textui::cmValid)) return nullptr;
  return window;
}

}  // namespace accessories
