// The change-directory dialog: a directory name line, the directory tree (the drives entry, the
// path from the root down to the current directory, then its subdirectories) and the buttons OK,
// Chdir, Revert and, when asked for, Help (cmHelp). Enter, a double click or Chdir on a tree
// entry makes it the current directory (the drives entry lists the drives; choosing one makes
// it the current drive). OK changes to the typed directory when it differs and ends with cmOK;
// a directory that does not exist gives "Invalid directory." and the dialog stays. The root of
// an existing drive is always a choice, even when its disk cannot be read (no disk, a blank
// one): the drive becomes current and Directory() names its root. The current directory as the
// dialog leaves it (Directory()) is the answer; Revert goes back to where it started. The
// caller puts the previous directory back when it wants to.
//
// Usage: ChDirDialog d("Backup From", cdHelpButton, 165);  desktop->ExecView(d) == cmOK
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/textui/dialog.h"

namespace textui {

inline constexpr uint16_t cdNormal = 0x0000;
inline constexpr uint16_t cdHelpButton = 0x0001;
inline constexpr uint16_t cmChangeDir = 90;   // the Chdir button
inline constexpr uint16_t cmRevert = 91;      // the Revert button

class InputLine;
class ListBox;

class ChDirDialog : public Dialog {
 public:
  ChDirDialog(std::string title, uint16_t options, uint16_t help_ctx, uint16_t history_id = 0);

  void HandleEvent(Event& e) override;
  bool Valid(uint16_t command) override;
  // The directory now current (drive and path), or the chosen root of a drive whose disk
  // could not be read.
  std::string Directory() const;

 private:
  struct TreeEntry {
    enum class Kind { kDrives, kDrive, kPath, kChild } kind;
    std::string path;   // full DOS path, or "A:" for a drive
    std::string shown;
  };
  void Rebuild(bool show_drives);
  bool ChangeTo(const std::string& path);
  void ChooseFocused();

  std::string unread_root_;  // the chosen root that could not be read ("A:\\"), else empty
  std::string start_dir_;
  char start_drive_;
  std::vector<TreeEntry> tree_;
  InputLine* name_ = nullptr;
  ListBox* list_ = nullptr;
};

}  // namespace textui
