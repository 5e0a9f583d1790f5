// A background that shows the caller's saved text screen at the same screen positions, so that
// in single-tool mode the tool seems to pop up inside the main application. Cells outside the
// saved rows are blank.
#pragma once

#include "platform/textui/view.h"
#include "tools/shell/saved_screen.h"

namespace kirva::shell {

class SavedScreenView : public textui::View {
 public:
  // `screen` must outlive the view.
  SavedScreenView(const textui::Rect& bounds, const SavedScreen& screen);
  void Draw() override;

 private:
  const SavedScreen& screen_;
};

}  // namespace kirva::shell
