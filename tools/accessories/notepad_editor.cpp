#include "tools/accessories/notepad_editor.h"

#include "platform/dos/dos_directories.h"
#include "platform/textui/commands.h"
#include "platform/textui/file_dialog.h"
#include "platform/textui/message_box.h"
#include "tools/editor/editor_commands.h"
#include "tools/editor/search_settings.h"

namespace accessories {
namespace {

// Must name the same commands as the switch in HandleEvent: one listed only here would be cleared
// and then do nothing. The message part is read only once the event is known to be a command.
bool IsFileCommand(const textui::Event& event) {
  if (event.what != textui::evCommand) return false;
  switch (event.message.command) {
    case editor::cmNew: case editor::cmOpen: case editor::cmSave: case editor::cmSaveAs: case cmPrint:
      return true;
    default:
      return false;
  }
}

// `as_spelled` keeps the case the file's own name was typed in, for a file about to be made.
std::string FullDosPath(const std::string& name, bool as_spelled = false) {
  dos::DosResult<std::string> full = as_spelled ? dos::FullPathAsSpelled(name) : dos::FullPath(name);
  return full.ok() ? full.value : name;
}

}  // namespace

void NotepadEditor::HandleEvent(textui::Event& event) {
  // The key tables give Save and Save as as commands that reach this view again, either way.
  if (!IsFileCommand(event)) editor::Editor::HandleEvent(event);
  if (!IsFileCommand(event)) return;
  const std::uint16_t command = event.message.command;
  CancelPrefix();
  ClearEvent(event);
  switch (command) {
    case editor::cmNew: NewText(); break;
    case editor::cmOpen: Open(); break;
    case editor::cmSave: Save(); break;
    case editor::cmSaveAs: SaveAs(); break;
    case cmPrint: Print(); break;
  }
}

bool NotepadEditor::Valid(std::uint16_t command) {
  if (command == textui::cmValid) return editor::Editor::Valid(command);
  if (!IsValid() || !Modified()) return true;
  switch (Ask(file_name.empty() ? editor::edSaveUntitled : editor::edSaveModify, file_name)) {
    // Save refuses a read-only text, so its changes can only go to a file chosen in Save as. A
    // cancelled or failed save returns false, and the text stays open with its changes.
    case textui::cmYes: return read_only_ ? SaveAs() : Save();
    // The changes are given up; with the flag still set, the next check would ask about them
    // again.
    case textui::cmNo: SetModified(false); return true;
    default: return false;
  }
}

bool NotepadEditor::NewText() {
  if (!Valid(textui::cmClose)) return false;
  LoadText({});
  line_ends_ = LineEnds::kCrLf;
  encoding_ = FileEncoding::kBytes;
  SetFile({}, false);
  return true;
}

bool NotepadEditor::Open() {
  const std::string path = choose_file_to_open ? choose_file_to_open() : std::string();
  if (path.empty()) return false;
  return LoadFile(FullDosPath(path));
}

bool NotepadEditor::LoadFile(const std::string& path) {
  // The buffer keeps two bytes free, as for a line break typed at the end.
  const std::uint32_t capacity = BufferSize() >= 2 ? BufferSize() - 2u : 0u;
  const std::string& name = path;
  LoadedFile loaded = LoadTextFile(name, capacity);
  LoadText({});
  line_ends_ = LineEnds::kCrLf;
  encoding_ = FileEncoding::kBytes;
  if (loaded.read_only && loaded.status != LoadStatus::kNotOpened) inform(name + "\r" + "is a read only file.");
  // A file that could not be taken in whole keeps no name, so that no save can replace it
  // with the empty text.
  switch (loaded.status) {
    case LoadStatus::kLoaded: {
      DecodedText decoded = DecodeFileText(std::move(loaded.content.text));
      if (LoadText(decoded.text)) {
        line_ends_ = loaded.content.line_ends;
        encoding_ = decoded.encoding;
        SetFile(name, loaded.read_only);
        return true;
      }
      Ask(editor::edOutOfMemory, name);
      break;
    }
    case LoadStatus::kTooLarge: Ask(editor::edOutOfMemory, name); break;
    case LoadStatus::kReadError: Ask(editor::edReadError, name); break;
    case LoadStatus::kNoName: case LoadStatus::kNotOpened: break;
  }
  SetFile({}, false);
  return loaded.status == LoadStatus::kNoName;
}

bool NotepadEditor::Save() {
  if (read_only_) return false;
  if (file_name.empty()) return SaveAs();
  return WriteFile();
}

bool NotepadEditor::SaveAs() {
  editor::DialogRequest request;
  request.file_name = file_name;
  if (!dialog || dialog(editor::edSaveAs, request) != textui::cmOK || request.file_name.empty()) return false;
  // Written under the name as typed, so that a new host file takes its case (ro2.txt; an
  // existing one keeps its own name), and shown in its DOS form once it is there.
  SetFile(FullDosPath(request.file_name, true), read_only_);
  if (!WriteFile()) return false;
  // The text now has a file of its own that could be written: it is read-only no longer.
  SetFile(FullDosPath(file_name), false);
  return true;
}

bool NotepadEditor::WriteFile() {
  const bool backup = (editor::EditorSearch().options & editor::efBackupFiles) != 0;
  switch (SaveTextFile(file_name, EncodeFileText(Text(), encoding_), line_ends_, backup)) {
    case SaveStatus::kSaved:
      SetModified(false);
      return true;
    case SaveStatus::kCreateError:
      Ask(editor::edCreateError, file_name);
      return false;
    case SaveStatus::kWriteError:
      Ask(editor::edWriteError, file_name);
      return false;
  }
  return false;
}

bool NotepadEditor::Print() {
  if (!PrintText(Text())) return false;
  inform((file_name.empty() ? std::string("Untitled") : file_name) + "\r" + "printed successfully.");
  return true;
}

// The read-only mark is added before the cut and so survives it: a 75-character name with the
// 11-character mark makes 86, shown as "..." and the last 77 characters, 80 in all.
std::string NotepadEditor::TitleText() const {
  std::string title = file_name.empty() ? std::string("Untitled") : file_name;
  if (read_only_) title += " (ReadOnly)";
  // A long path keeps its end, where the file's own name is.
  if (title.size() > kMaxTitle) title = "..." + title.substr(title.size() - (kMaxTitle - 3));
  return title;
}

// With no dialog function set the answer is cmCancel, so Valid refuses to drop modified text.
std::uint16_t NotepadEditor::Ask(int number, const std::string& name) {
  editor::DialogRequest request;
  request.file_name = name;
  return dialog ? dialog(number, request) : textui::cmCancel;
}

// Takes the name by value because SaveAs passes file_name itself; through a reference that would
// be a move of the string onto itself.
void NotepadEditor::SetFile(std::string name, bool read_only) {
  file_name = std::move(name);
  read_only_ = read_only;
  if (file_changed) file_changed();
}

// Open takes the empty string of a cancelled dialog as no choice and leaves the current text
// alone.
std::string NotepadEditor::RunOpenFileDialog() {
  textui::FileDialog dialog("*.*", "Edit A File", "~N~ame", textui::fdOpenButton, kOpenFileHistory);
  dialog.help_ctx_ = hcOpenFileDialog;
  if (textui::RunBox(dialog) != textui::cmOK) return {};
  return dialog.FileName();
}

void NotepadEditor::ShowInformation(const std::string& text) {
  textui::MessageBox(text, textui::mfInformation | textui::mfOKButton);
}

std::uint16_t NotepadEditorDialog(int number, editor::DialogRequest& request) {
  if (number != editor::edSaveAs) return editor::StandardEditorDialog(number, request);
  textui::FileDialog dialog("*.*", "Save file as", "~N~ame", textui::fdOKButton, kSaveAsHistory);
  if (textui::RunBox(dialog) != textui::cmOK) return textui::cmCancel;
  request.file_name = dialog.SpelledFileName();
  return textui::cmOK;
}

}  // namespace accessories
