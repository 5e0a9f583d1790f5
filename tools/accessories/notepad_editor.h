// The notepad's editor: the text editor view with the file commands New, Open, Save, Save as
// and Print, the read-only flag, and the save question of its validity check (asked when the
// window closes, when its modal run ends and before New). Messages go through the editor's
// dialog function (Save as is its dialog 6); the "Edit A File" dialog and the information
// boxes through the two functions below, so that tests can answer them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tools/accessories/notepad_encoding.h"
#include "tools/accessories/notepad_file.h"
#include "tools/editor/editor.h"

namespace accessories {

inline constexpr std::uint16_t cmPrint = 5010;
inline constexpr std::uint16_t kOpenFileHistory = 100;
inline constexpr std::uint16_t kSaveAsHistory = 101;
inline constexpr std::uint16_t hcOpenFileDialog = 3122;
// Host directories can be deeper than DOS ones: the file name is kept whole (a cut name would
// name another file), only the title is cut.
inline constexpr std::size_t kMaxTitle = 80;

class NotepadEditor : public editor::Editor {
 public:
  using editor::Editor::Editor;

  void HandleEvent(textui::Event& event) override;
  // cmValid: the buffer exists. Any other command (closing, the end of a modal run, quitting):
  // the save question when the text is modified.
  bool Valid(std::uint16_t command) override;

  // The file commands; each true when it went through (the text is saved, loaded, ...).
  bool NewText();
  bool Open();
  bool Save();
  bool SaveAs();
  bool Print();
  // Loads the file (a full DOS path; empty for an empty text): a missing file gives an empty
  // text without a name, a file that does not fit an empty text and the message, a read-only
  // file the information box and the read-only flag.
  bool LoadFile(const std::string& path);

  bool ReadOnly() const { return read_only_; }
  LineEnds FileLineEnds() const { return line_ends_; }
  FileEncoding Encoding() const { return encoding_; }
  // The file name, or "Untitled", and " (ReadOnly)" after a read-only file's name; at most
  // 80 characters (a longer one starts with "..." and keeps its end).
  std::string TitleText() const;

  // The "Edit A File" dialog: the chosen file's full path, or empty when cancelled.
  std::function<std::string()> choose_file_to_open = RunOpenFileDialog;
  // An information box with an OK button.
  std::function<void(const std::string& text)> inform = ShowInformation;
  // Called whenever the file name or the read-only flag changes (the window's title follows).
  std::function<void()> file_changed;

  static std::string RunOpenFileDialog();
  static void ShowInformation(const std::string& text);

 private:
  bool WriteFile();
  std::uint16_t Ask(int number, const std::string& name);
  void SetFile(std::string name, bool read_only);

  bool read_only_ = false;
  LineEnds line_ends_ = LineEnds::kCrLf;
  FileEncoding encoding_ = FileEncoding::kBytes;
};

// The editor's dialog function for the notepad: the standard one, and the "Save file as" file
// dialog for dialog 6 (the name chosen goes into the request's file name).
std::uint16_t NotepadEditorDialog(int number, editor::DialogRequest& request);

}  // namespace accessories
