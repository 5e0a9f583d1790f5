// The notepad window: a gray window over the desktop's whole width (a row short at the top and
// at the bottom) holding its own menu bar (File, Edit, Search, Options), the notepad editor with
// word wrap on, the line:column indicator and two scroll bars on the frame, and the hidden
// clipboard editor, which lives and dies with the window. Its buffers are sized from the
// free-memory figure; a window without them is refused. Commands that reach the window
// unhandled go on to the editor, so the menu works whichever view has the focus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dos/dos_memory.h"
#include "platform/textui/menu_view.h"
#include "platform/textui/window.h"
#include "tools/accessories/notepad_editor.h"

namespace accessories {

inline constexpr std::uint16_t hcNotepad = 69;
inline constexpr int kNotepadMinWidth = 33;

class NotepadWindow : public textui::Window {
 public:
  // `bounds` in the desktop; `sizes` the buffers (a size of 0 gives an invalid window).
  NotepadWindow(const textui::Rect& bounds, NotepadBufferSizes sizes);
  ~NotepadWindow() override;

  void HandleEvent(textui::Event& event) override;
  bool Valid(std::uint16_t command) override;
  void SizeLimits(textui::Point& min, textui::Point& max) const override;
  // Window entries 1-8 as a gray window, 9-14 the application's menu colours (its menu bar).
  textui::Palette GetPalette() const override;

  NotepadEditor* editor() const { return editor_; }
  editor::Editor* clipboard() const { return clipboard_.get(); }

  // Called when the window goes, so its owner can forget it.
  std::function<void()> closed;

 private:
  std::optional<dos::MemoryReservation> clipboard_memory_;
  std::unique_ptr<editor::Editor> clipboard_;
  std::optional<dos::MemoryReservation> text_memory_;
  NotepadEditor* editor_ = nullptr;
  textui::MenuBar* menu_bar_ = nullptr;
};

// The notepad over a desktop of this extent, its buffers sized from the free-memory figure now;
// null (after "Not enough memory for this operation.") when they cannot be had.
std::unique_ptr<NotepadWindow> NewNotepadWindow(const textui::Rect& desktop_extent);

}  // namespace accessories
