/*
 * Builds the shared settings on the first call.
 */
#include "tools/editor/search_settings.h"

namespace editor {

SearchSettings& EditorSearch() {
  static SearchSettings settings;
  return settings;
}

}  // namespace editor
