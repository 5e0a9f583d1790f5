/*
 * Moves the DOS current drive and directory while the dialog is open, so each successful step
 * takes effect at once and not just on OK. A chosen directory or a typed name ends in ChangeTo,
 * which asks DOS to move and then has Rebuild fill the tree and the name line anew. An index in
 * the list and the same index in tree_ mean the same entry, so both must be filled together.
 * TreeList reports moves and choices as broadcasts, which HandleEvent answers by reading the
 * focused index.
 */
#include "platform/textui/chdir_dialog.h"

#include "platform/dos/dos_directories.h"
#include "platform/textui/button.h"
#include "platform/textui/commands.h"
#include "platform/textui/directory_listing.h"
#include "platform/textui/history.h"
#include "platform/textui/input_line.h"
#include "platform/textui/label.h"
#include "platform/textui/list_viewer.h"
#include "platform/textui/message_box.h"
#include "platform/textui/scroll_bar.h"

namespace textui {

namespace {

class TreeList : public ListBox {
 public:
  using ListBox::ListBox;
  void FocusItem(int item) override {
    // The base runs first, so that Focused() already gives the new item when the owner handles the
    // message.
    ListBox::FocusItem(item);
    if (owner_ != nullptr) Message(owner_, evBroadcast, cmFileFocused, this);
  }
  void SelectItem(int item) override {
    (void)item;
    // The message carries just the list, so the owner acts on Focused() and the item number is
    // dropped here.
    if (owner_ != nullptr) Message(owner_, evBroadcast, cmDirSelection, this);
  }
};

std::string CurrentPath() {
  auto cur = dos::GetCurrentDirectory();
  return cur.ok() ? cur.value : std::string("C:\\");
}

}  // namespace

ChDirDialog::ChDirDialog(std::string title, uint16_t options, uint16_t help_ctx, uint16_t history_id)
    : Dialog(Rect(0, 0, 50, 18), std::move(title)), start_dir_(CurrentPath()), start_drive_(dos::CurrentDrive()) {
  options_ |= ofCentered;
  help_ctx_ = help_ctx;
  name_ = Insert(std::make_unique<InputLine>(Rect(3, 3, 42, 4), 79));
  Insert(std::make_unique<Label>(Rect(2, 2, 20, 3), "Directory ~n~ame", name_));
  if (history_id != 0) Insert(std::make_unique<History>(Rect(42, 3, 45, 4), name_, history_id));
  auto* bar = Insert(std::make_unique<ScrollBar>(Rect(32, 6, 33, 16)));
  list_ = Insert(std::make_unique<TreeList>(Rect(3, 6, 32, 16), 1, bar));
  Insert(std::make_unique<Label>(Rect(2, 5, 20, 6), "Directory ~t~ree", list_));
  Insert(std::make_unique<Button>(Rect(35, 6, 47, 8), "O~K~", cmOK, bfDefault));
  Insert(std::make_unique<Button>(Rect(35, 9, 47, 11), "~C~hdir", cmChangeDir));
  Insert(std::make_unique<Button>(Rect(35, 12, 47, 14), "~R~evert", cmRevert));
  if (options & cdHelpButton) Insert(std::make_unique<Button>(Rect(35, 15, 47, 17), "~H~elp", cmHelp));
  // Must follow the inserts above: Rebuild works on name_ and list_, and focusing an entry sends a
  // broadcast that HandleEvent answers through both.
  Rebuild(false);
  name_->Select();
}

std::string ChDirDialog::Directory() const { return unread_root_.empty() ? CurrentPath() : unread_root_; }

void ChDirDialog::Rebuild(bool show_drives) {
  tree_.clear();
  std::string cur = Directory();
  tree_.push_back({TreeEntry::Kind::kDrives, "", "Drives"});
  int focus = 0;
  if (show_drives) {
    for (const std::string& d : DriveNames()) tree_.push_back({TreeEntry::Kind::kDrive, d, "  " + d});
    focus = 1;
  } else {
    // The path from the root down, each level indented under the one before.
    std::vector<std::string> levels;
    // A root is its own parent, which ends the walk. Each parent goes in at the front, so
    // C:\DOS\GAMES gives C:\, C:\DOS, C:\DOS\GAMES.
    for (std::string p = cur;; p = ParentDosPath(p)) {
      levels.insert(levels.begin(), p);
      if (ParentDosPath(p) == p) break;
    }
    std::string indent = "  ";
    for (const std::string& p : levels) {
      size_t slash = p.find_last_of('\\');
      std::string name = p.size() <= 3 ? p : p.substr(slash + 1);
      std::string mark = p.size() <= 3 ? "" : std::string("\xC0\xC4");
      tree_.push_back({TreeEntry::Kind::kPath, p, indent + mark + name});
      indent += "  ";
    }
    focus = static_cast<int>(tree_.size()) - 1;
    // Siblings hang from one line: ├─ for each but the last, └─ for the last.
    const std::vector<std::string> children = SubDirectories(cur);
    for (size_t i = 0; i < children.size(); ++i) {
      const char* mark = i + 1 < children.size() ? "\xC3\xC4" : "\xC0\xC4";
      tree_.push_back({TreeEntry::Kind::kChild, JoinDosPath(cur, children[i]), indent + mark + children[i]});
    }
  }
  std::vector<std::string> shown;
  for (const TreeEntry& t : tree_) shown.push_back(t.shown);
  list_->SetItems(std::move(shown));
  list_->FocusItem(focus);
  // Set after FocusItem, whose broadcast puts the focused entry's path in the line. In the drives
  // view that would leave the first drive there instead of the current directory.
  name_->SetText(cur);
  name_->SelectAll(name_->GetState(sfFocused));
}

bool ChDirDialog::ChangeTo(const std::string& path) {
  // A copy is needed because path may refer to a string inside tree_, which Rebuild clears.
  std::string target = path;
  while (target.size() > 3 && target.back() == '\\') target.pop_back();
  auto full = dos::FullPath(target);
  if (!full.ok() || !IsDosDirectory(full.value)) return false;
  // DOS does not switch drives when the directory of another drive is changed, so the drive is set
  // by a call of its own.
  if (dos::SetCurrentDrive(full.value[0]) != dos::kOk) return false;
  const dos::DosError changed = dos::ChangeDirectory(full.value);
  // The root of a drive whose disk cannot be read (none in the drive, an unformatted disk) is
  // still a choice: a backup to it asks for a disk, or offers to format it, itself.
  const bool root = full.value.size() == 3;
  if (changed != dos::kOk && !(root && dos::IsCriticalError(changed))) return false;
  // A success empties the old value; otherwise Directory() would go on naming the unread root
  // instead of asking DOS.
  unread_root_ = changed == dos::kOk ? std::string() : full.value;
  Rebuild(false);
  return true;
}

void ChDirDialog::ChooseFocused() {
  int i = list_->Focused();
  if (i < 0 || i >= static_cast<int>(tree_.size())) return;
  const TreeEntry& t = tree_[i];
  switch (t.kind) {
    case TreeEntry::Kind::kDrives: Rebuild(true); break;
    case TreeEntry::Kind::kDrive: {
      char letter = t.path[0];
      // DOS keeps a current directory for each drive, so choosing a drive returns to its own
      // directory there, not to its root.
      auto cur = dos::GetCurrentDirectory(letter);
      if (cur.ok()) ChangeTo(cur.value);
      break;
    }
    default: ChangeTo(t.path); break;
  }
}

bool ChDirDialog::Valid(uint16_t command) {
  if (command != cmOK) return Dialog::Valid(command);
  std::string typed = name_->Text();
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  if (typed.empty() || typed == Directory()) return true;
  if (ChangeTo(typed)) return true;
  MessageBox("Invalid directory.", mfError | mfOKButton);
  name_->Select();
  return false;
}

void ChDirDialog::HandleEvent(Event& e) {
  Dialog::HandleEvent(e);
  if (e.what == evCommand) {
    if (e.message.command == cmChangeDir) {
      ClearEvent(e);
      int i = list_->Focused();
      // A line that still equals the focused entry counts as a tree choice, so a drive goes
      // through ChooseFocused. Edited text goes to ChangeTo.
      bool on_tree = i >= 0 && i < static_cast<int>(tree_.size()) && name_->Text() == tree_[i].path;
      if (on_tree || name_->Text().empty()) ChooseFocused();
      else if (!ChangeTo(name_->Text())) MessageBox("Invalid directory.", mfError | mfOKButton);
    } else if (e.message.command == cmRevert) {
      ClearEvent(e);
      // Sets the drive back even when the starting directory no longer exists and ChangeTo refuses
      // it.
      dos::SetCurrentDrive(start_drive_);
      ChangeTo(start_dir_);
    }
  } else if (e.what == evBroadcast && e.message.command == cmDirSelection && e.message.info == list_) {
    ClearEvent(e);
    ChooseFocused();
  } else if (e.what == evBroadcast && e.message.command == cmFileFocused && e.message.info == list_) {
    // The focused tree entry is what Chdir and OK would go to.
    ClearEvent(e);
    int i = list_->Focused();
    if (i >= 0 && i < static_cast<int>(tree_.size()) && !tree_[i].path.empty()) {
      name_->SetText(tree_[i].path);
      name_->SelectAll(false);
    }
  }
}

}  // namespace textui
