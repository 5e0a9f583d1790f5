// The search and replace settings, kept for the program run and shared by every editor: the
// option bits, the search text and the replace text (at most 80 characters each).
#pragma once

#include <cstdint>
#include <string>

namespace editor {

inline constexpr uint16_t efCaseSensitive = 0x0001;
inline constexpr uint16_t efWholeWordsOnly = 0x0002;
inline constexpr uint16_t efPromptOnReplace = 0x0004;
inline constexpr uint16_t efReplaceAll = 0x0008;
inline constexpr uint16_t efDoReplace = 0x0010;
inline constexpr uint16_t efBackupFiles = 0x0100;

inline constexpr int kSearchTextMax = 80;

struct SearchSettings {
  uint16_t options = efPromptOnReplace | efBackupFiles;
  std::string find_text;
  std::string replace_text;
};

// The one set of the program.
SearchSettings& EditorSearch();

}  // namespace editor
