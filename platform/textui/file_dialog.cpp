/*
 * Lets the user pick a file by browsing directories and drives or by typing a name. The list
 * reports focus moves and choices to the dialog as broadcasts, and the dialog copies the focused
 * entry into the name line. Everything is then decided from that line: on cmOK, Valid calls
 * Accept, which either lists another place and answers false, or sets the file names and answers
 * true. ChangeTo and ReadDirectory keep the directory, the entries and the visible list in step.
 */
#include "platform/textui/file_dialog.h"

#include <cstdio>

#include "common/cp437.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_system.h"
#include "platform/textui/button.h"
#include "platform/textui/commands.h"
#include "platform/textui/history.h"
#include "platform/textui/input_line.h"
#include "platform/textui/label.h"
#include "platform/textui/list_viewer.h"
#include "platform/textui/message_box.h"
#include "platform/textui/scroll_bar.h"
#include "platform/textui/static_text.h"

namespace textui {

namespace {

// A list box that tells its dialog when the focus moves and when an entry is chosen.
class FileList : public ListBox {
 public:
  using ListBox::ListBox;
  // The base moves the focus before the broadcast goes out, because the dialog's handler reads
  // Focused() to find the entry. Passing this as info lets the dialog recognise its own list.
  void FocusItem(int item) override {
    ListBox::FocusItem(item);
    if (owner_ != nullptr) Message(owner_, evBroadcast, cmFileFocused, this);
  }
  // The item number is not passed on; the dialog acts on the focused entry.
  void SelectItem(int item) override {
    (void)item;
    if (owner_ != nullptr) Message(owner_, evBroadcast, cmFileDoubleClicked, this);
  }
};

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Raises ASCII letters only; code page 437 letters above 0x7F stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

// Order matters here: the label and the history need name_, the list needs its scroll bar, and
// ReadDirectory writes to the list and both information lines, so it runs once all of them exist.
FileDialog::FileDialog(std::string wildcard, std::string title, std::string input_label,
                       uint16_t options, uint16_t history_id)
    : Dialog(Rect(0, 0, 52, 20), std::move(title)), wildcard_(Upper(std::move(wildcard))) {
  options_ |= ofCentered;
  if (wildcard_.empty()) wildcard_ = "*.*";
  name_ = Insert(std::make_unique<InputLine>(Rect(3, 3, 32, 4), 79));
  Insert(std::make_unique<Label>(Rect(2, 2, 31, 3), std::move(input_label), name_));
  Insert(std::make_unique<History>(Rect(32, 3, 35, 4), name_, history_id));
  auto* bar = Insert(std::make_unique<ScrollBar>(Rect(32, 6, 33, 15)));
  list_ = Insert(std::make_unique<FileList>(Rect(3, 6, 32, 15), 1, bar));
  Insert(std::make_unique<Label>(Rect(2, 5, 12, 6), "~F~iles", list_));
  int y = 3;
  const char* open = (options & fdOpenButton) ? "~O~pen" : "O~K~";
  Insert(std::make_unique<Button>(Rect(37, y, 49, y + 2), open, cmOK, bfDefault));
  y += 3;
  Insert(std::make_unique<Button>(Rect(37, y, 49, y + 2), "Cancel", cmCancel));
  y += 3;
  if (options & fdHelpButton) Insert(std::make_unique<Button>(Rect(37, y, 49, y + 2), "~H~elp", cmHelp));
  info_dir_ = Insert(std::make_unique<ParamText>(Rect(2, 16, 50, 17), "%s"));
  info_file_ = Insert(std::make_unique<ParamText>(Rect(2, 17, 50, 18), "%s"));
  auto cur = dos::GetCurrentDirectory();
  directory_ = cur.ok() ? cur.value : std::string("C:\\");
  name_->SetText(wildcard_);
  ReadDirectory();
  name_->Select();
}

// Builds one shown line per entry in the same order, so a list index is also an index into
// entries_. Both must be replaced together.
void FileDialog::ReadDirectory() {
  entries_ = ListForFileDialog(directory_, wildcard_);
  std::vector<std::string> shown;
  for (const ListedEntry& e : entries_) {
    switch (e.kind) {
      case ListedEntry::Kind::kParent: shown.push_back("..\\"); break;
      case ListedEntry::Kind::kDirectory: shown.push_back(e.name + "\\"); break;
      case ListedEntry::Kind::kFile: shown.push_back(e.name); break;
      case ListedEntry::Kind::kDrive: shown.push_back("[" + e.name + "]"); break;
    }
  }
  list_->SetItems(std::move(shown));
  ShowInfo();
}

void FileDialog::ShowInfo() {
  info_dir_->SetParams({JoinDosPath(directory_, wildcard_)});
  std::string detail;
  int i = list_->Focused();
  if (i >= 0 && i < static_cast<int>(entries_.size()) && entries_[i].kind == ListedEntry::Kind::kFile) {
    const ListedEntry& e = entries_[i];
    char buf[80];
    // Unpacks the DOS fields: the year counts from 1980 in the top seven bits, so 44 gives 2024. A
    // time of 0x6BC0 gives hour 13 and minute 30; its low five bits, the seconds, are not shown.
    int day = e.date & 0x1F, month = (e.date >> 5) & 0x0F, year = 1980 + (e.date >> 9);
    int hour = e.time >> 11, minute = (e.time >> 5) & 0x3F;
    std::snprintf(buf, sizeof buf, "%-12s %10u  %02d-%02d-%04d  %02d:%02d", e.name.c_str(), e.size, month, day,
                  year, hour, minute);
    detail = buf;
  }
  info_file_->SetParams({detail});
}

// Writes the entry in a form Accept can act on: with the wildcard *.TXT, directory SUB becomes
// "SUB\*.TXT" and drive A: becomes "A:*.TXT", so accepting it lists that place. A file gives its
// bare name.
void FileDialog::FocusedEntryChanged() {
  int i = list_->Focused();
  if (i < 0 || i >= static_cast<int>(entries_.size())) return;
  const ListedEntry& e = entries_[i];
  switch (e.kind) {
    case ListedEntry::Kind::kParent: name_->SetText("..\\" + wildcard_); break;
    case ListedEntry::Kind::kDirectory: name_->SetText(e.name + "\\" + wildcard_); break;
    case ListedEntry::Kind::kFile: name_->SetText(e.name); break;
    case ListedEntry::Kind::kDrive: name_->SetText(e.name + wildcard_); break;
  }
  name_->SelectAll(false);
  ShowInfo();
}

// Resolves the path first and stores it only after it proves to be an existing directory, so a
// failed call leaves directory_ and the list untouched.
bool FileDialog::ChangeTo(const std::string& dir) {
  std::string target = dir;
  // A bare drive ("A:") means that drive's current directory.
  if (target.size() == 2 && target[1] == ':') {
    // Clearing bit 0x20 makes the drive letter upper case ('a' 0x61 becomes 'A' 0x41).
    auto cur = dos::GetCurrentDirectory(static_cast<char>(target[0] & ~0x20));
    if (!cur.ok()) return false;
    target = cur.value;
  } else if (!(target.size() >= 2 && target[1] == ':') && !(target.size() >= 1 && target[0] == '\\')) {
    target = JoinDosPath(directory_, target);
  } else if (target[0] == '\\') {
    // A path from the root takes the listed drive: "\TMP" while "C:\DATA" is listed becomes
    // "C:\TMP".
    target = directory_.substr(0, 2) + target;
  }
  auto full = dos::FullPath(target);
  if (!full.ok() || !IsDosDirectory(full.value)) return false;
  directory_ = full.value;
  ReadDirectory();
  return true;
}

// False means the dialog stays open, which includes the successful case of having listed another
// directory.
bool FileDialog::Accept() {
  std::string typed = name_->Text();
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
  if (typed.empty()) return false;
  // A host path (absolute, with '/') stands for the DOS path of the drive that holds it: its
  // directory must exist, the file need not (yet).
  if (typed.front() == '/') {
    const size_t slash = typed.find_last_of('/');
    // For a file directly under the host root the part before the slash is empty, so "/" is used
    // instead.
    const std::string host_directory = slash == 0 ? "/" : typed.substr(0, slash);
    const auto dos_directory = dos::DosPathOfHostPath(kirva::Cp437ToUtf8(host_directory));
    if (!dos_directory || slash + 1 == typed.size()) return Refuse();
    typed = JoinDosPath(*dos_directory, typed.substr(slash + 1));
  }
  // The upper-case copy serves to sort out what was typed; typed keeps its case for the spelled
  // name.
  std::string text = Upper(typed);
  // "C:\DATA\*.TXT" splits into "C:\DATA\" and "*.TXT"; "SUB\" and "A:" leave the last part empty.
  size_t cut = text.find_last_of("\\:");
  std::string dir_part = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
  std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
  if (HasWildcard(last) || last.empty()) {
    // Set before ChangeTo, whose ReadDirectory already lists with it.
    if (!last.empty()) wildcard_ = last;
    if (!dir_part.empty()) {
      std::string d = dir_part;
      // Drops the closing backslash of "C:\DATA\" but keeps it for the roots "\" and "C:\".
      if (d.size() > 1 && d.back() == '\\' && d[d.size() - 2] != ':') d.pop_back();
      if (!ChangeTo(d)) return false;
    } else {
      ReadDirectory();
    }
    name_->SetText(wildcard_);
    return false;
  }
  std::string candidate = text;
  if (text.size() == 2 && text[1] == ':') {
    if (ChangeTo(text)) name_->SetText(wildcard_);
    return false;
  }
  // Joined as typed: the case matters only to the spelled name.
  std::string joined = (typed.size() >= 2 && typed[1] == ':') ? typed
                       : typed[0] == '\\'                     ? directory_.substr(0, 2) + typed
                                                              : JoinDosPath(directory_, typed);
  // Catches a directory typed without a backslash or wildcard, which would otherwise pass for a
  // file name.
  if (IsDosDirectory(joined)) {
    if (ChangeTo(joined)) name_->SetText(wildcard_);
    return false;
  }
  auto full = dos::FullPath(joined);
  // A file can only be in a directory that exists.
  if (!full.ok() || !IsDosDirectory(ParentDosPath(full.value))) return Refuse();
  file_name_ = full.value;
  // Built from joined, which still has the typed case.
  spelled_file_name_ = dos::FullPathAsSpelled(joined).value;
  return true;
}

bool FileDialog::Refuse() {
  MessageBox("Invalid file name.", mfError | mfOKButton);
  name_->Select();
  return false;
}

// Asking about cmOK has side effects: Accept may change the listing, the wildcard and the name
// line.
bool FileDialog::Valid(uint16_t command) {
  if (command != cmOK) return Dialog::Valid(command);
  return Accept();
}

void FileDialog::HandleEvent(Event& e) {
  Dialog::HandleEvent(e);
  if (e.what != evBroadcast) return;
  if (e.message.command == cmFileFocused && e.message.info == list_) {
    FocusedEntryChanged();
    ClearEvent(e);
  } else if (e.message.command == cmFileDoubleClicked && e.message.info == list_) {
    // Refills the name line, since its text may have been edited after the entry got the focus.
    FocusedEntryChanged();
    ClearEvent(e);
    PutEvent(Event::Command(cmOK));
  }
}

}  // namespace textui
