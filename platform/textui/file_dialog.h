// The file dialog: a name line (with its label and history list), the list of the current
// directory ("..", subdirectories, the files matching the wildcard, then the drives), an
// information pane (directory and wildcard; size and date of the focused file) and the buttons
// Open or OK, Cancel and, when asked for, Help (cmHelp). Focusing a list entry puts it into the
// name line; Enter or the Open/OK button on a directory, a drive or a wildcard lists that
// instead, on a file name ends the dialog with cmOK. FileName() is then the file's full DOS path.
// An absolute host path ("/srv/kirva/OUT.TXT") is taken as the DOS path of the drive that holds
// it; a name no drive holds, or one in a directory that does not exist, gives "Invalid file
// name." and the dialog stays.
// The dialog lists through platform/dos and does not change the current directory.
//
// Usage: FileDialog d("*.*", "Edit A File", "~N~ame", fdOpenButton, 100);
//        if (desktop->ExecView(d) == cmOK) Load(d.FileName());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/textui/dialog.h"
#include "platform/textui/directory_listing.h"

namespace textui {

inline constexpr uint16_t fdOKButton = 0x0001;
inline constexpr uint16_t fdOpenButton = 0x0002;
inline constexpr uint16_t fdHelpButton = 0x0004;

class InputLine;
class ListBox;
class ParamText;

class FileDialog : public Dialog {
 public:
  FileDialog(std::string wildcard, std::string title, std::string input_label, uint16_t options,
             uint16_t history_id);

  void HandleEvent(Event& e) override;
  bool Valid(uint16_t command) override;

  const std::string& FileName() const { return file_name_; }
  // FileName() with the file's own name as it was typed where that is its whole 8.3 name
  // (C:\DATA\new.txt): what a new file is to be made under, so that it takes the typed case.
  const std::string& SpelledFileName() const { return spelled_file_name_; }
  const std::string& Directory() const { return directory_; }
  const std::string& Wildcard() const { return wildcard_; }
  // Lists another directory (a DOS path; relative to the listed one).
  bool ChangeTo(const std::string& dir);

 private:
  void ReadDirectory();
  void FocusedEntryChanged();
  void ShowInfo();
  // Acts on the name line: true when it named a file (file_name_ set).
  bool Accept();
  // "Invalid file name.", the name line focused again; false.
  bool Refuse();

  std::string wildcard_;
  std::string directory_;
  std::string file_name_;
  std::string spelled_file_name_;
  std::vector<ListedEntry> entries_;
  InputLine* name_ = nullptr;
  ListBox* list_ = nullptr;
  ParamText* info_dir_ = nullptr;
  ParamText* info_file_ = nullptr;
};

}  // namespace textui
