// Choosing a directory with the framework's change-directory dialog, as the Backup and Restore
// commands do: the dialog starts in the proposed directory when it exists, the directory
// current when it closes with OK is the answer, and the previous current drive and directory
// are put back afterwards. No answer when the dialog is cancelled.
#pragma once

#include <optional>
#include <string>

namespace kirva::backup {

// The Help button's context of both commands' dialogs.
inline constexpr uint16_t kBackupHelpContext = 165;

std::optional<std::string> ChooseDirectory(const std::string& title, const std::string& proposed);

}  // namespace kirva::backup
