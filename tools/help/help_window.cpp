/*
 * Connects the help viewer's state to the screen, the scroll bars and the window's commands. Keys
 * and mouse presses go to the state, and Refresh then copies its position and limits to the bars;
 * in the other direction a bar's change arrives as a broadcast and sets the state's scroll
 * position. The window turns commands into viewer calls and keeps its own size and place within
 * the allowed rows.
 */
#include "tools/help/help_window.h"

#include <algorithm>

#include "platform/textui/commands.h"
#include "platform/textui/draw_buffer.h"

namespace kirva::help {

using textui::Event;
using textui::Rect;

HelpViewer::HelpViewer(const Rect& bounds, HelpFile& file, std::uint16_t topic, textui::ScrollBar* horizontal,
                       textui::ScrollBar* vertical)
    : View(bounds),
      state_(file, topic, bounds.Width(), bounds.Height()),
      horizontal_(horizontal),
      vertical_(vertical) {
  options_ |= textui::ofSelectable;
  grow_mode_ = textui::gfGrowHiX | textui::gfGrowHiY;
  Refresh();
}

void HelpViewer::Refresh() {
  const int width = state_.width();
  const int height = state_.height();
  // Both positions are read before a bar is touched. A change broadcast sent while the horizontal
  // bar is set would run ScrollTo with the vertical bar's old value, and the new line would be
  // lost without this copy.
  const int column = state_.scroll_column();
  const int line = state_.scroll_line();
  if (horizontal_ != nullptr) {
    horizontal_->SetParams(column, 0, std::max(0, kViewerColumns - width), std::max(width - 1, 1), 1);
  }
  if (vertical_ != nullptr) {
    vertical_->SetParams(line, 0, std::max(0, state_.line_count() - height), std::max(height - 1, 1), 1);
  }
  DrawView();
}

void HelpViewer::Draw() {
  const std::uint8_t colours[] = {GetColor(1), GetColor(2), GetColor(3)};
  for (int row = 0; row < size_.y; ++row) {
    const HelpRow drawn = state_.DrawRow(row);
    textui::DrawBuffer buffer(size_.x);
    // View::ChangeBounds alters size_ before SetSize tells the state, so a draw in between gets
    // rows of the old width; the second test keeps the reads inside them.
    for (int x = 0; x < size_.x && x < static_cast<int>(drawn.text.size()); ++x) {
      buffer[x].ch = static_cast<std::uint8_t>(drawn.text[x]);
      buffer[x].attr = colours[static_cast<int>(drawn.colours[x]) - 1];
    }
    WriteLine(0, row, size_.x, 1, buffer);
  }
}

void HelpViewer::HandleEvent(Event& e) {
  View::HandleEvent(e);
  if (e.what == textui::evKeyDown) {
    // The bars get each key first, the vertical one before the horizontal. A key they take does
    // not reach the state; the new position comes back through the broadcast branch below.
    if ((vertical_ != nullptr && vertical_->HandleKey(e.key.code)) ||
        (horizontal_ != nullptr && horizontal_->HandleKey(e.key.code))) {
      ClearEvent(e);
      return;
    }
    switch (state_.HandleKey(e.key.code)) {
      case HelpKeyResult::kIgnored:
        return;
      case HelpKeyResult::kClose:
        // The command travels to HelpWindow::HandleEvent, which ends a modal run or leaves the
        // closing to Window.
        PutEvent(Event::Command(textui::cmClose));
        break;
      case HelpKeyResult::kHandled:
        Refresh();
        break;
    }
    ClearEvent(e);
  } else if (e.what == textui::evMouseDown && (e.mouse.buttons & textui::mbLeftButton)) {
    const textui::Point at = MakeLocal(e.mouse.where);
    state_.HandlePress(at.x, at.y, e.mouse.double_click);
    Refresh();
    ClearEvent(e);
  } else if (e.what == textui::evBroadcast && e.message.command == textui::cmScrollBarChanged &&
             (e.message.info == horizontal_ || e.message.info == vertical_)) {
    // The bars already hold the new values, so a redraw is enough; Refresh would set them again.
    state_.ScrollTo(horizontal_ != nullptr ? horizontal_->Value() : 0, vertical_ != nullptr ? vertical_->Value() : 0);
    DrawView();
  }
}

void HelpViewer::ChangeBounds(const Rect& bounds) {
  View::ChangeBounds(bounds);
  state_.SetSize(size_.x, size_.y);
  Refresh();
}

void HelpViewer::SwitchToTopic(std::uint16_t topic) {
  state_.SwitchToTopic(topic);
  Refresh();
}

void HelpViewer::PreviousTopic() {
  state_.PreviousTopic();
  Refresh();
}

HelpWindow::HelpWindow(const Rect& bounds, std::unique_ptr<HelpFile> file, std::uint16_t topic, bool single_tool)
    : Window(bounds, "Help", textui::wnNoNumber), file_(std::move(file)), single_tool_(single_tool) {
  options_ |= textui::ofCenterX;
  help_ctx_ = kHelpWindowContext;
  textui::ScrollBar* horizontal = StandardScrollBar(false);
  textui::ScrollBar* vertical = StandardScrollBar(true);
  // The bars must exist by now, because the viewer's constructor already sets them through
  // Refresh. The file must not be null: the viewer's state keeps a reference to it.
  viewer_ = Insert(std::make_unique<HelpViewer>(InteriorRect(), *file_, topic, horizontal, vertical));
  viewer_->Select();
}

HelpWindow::~HelpWindow() {
  if (on_closed) on_closed();
}

void HelpWindow::HandleEvent(Event& e) {
  if (e.what == textui::evCommand) {
    switch (e.message.command) {
      case textui::cmCancel:
        // So that the status item "Esc Close Help" closes help.
        e.message.command = textui::cmClose;
        [[fallthrough]];
      case textui::cmClose:
        // Outside a modal run the event stays uncleared and reaches Window::HandleEvent as
        // cmClose, also when it came in as cmCancel.
        if (GetState(textui::sfModal)) {
          ClearEvent(e);
          EndModal(textui::cmClose);
          return;
        }
        break;
      case kCommandTopicList:
        ClearEvent(e);
        viewer_->SwitchToTopic(topic_list_topic_);
        return;
      case kCommandPreviousTopic:
        ClearEvent(e);
        viewer_->PreviousTopic();
        return;
      case kCommandPrintHelp:
        ClearEvent(e);
        if (owner_ != nullptr) RunHelpOutput(*owner_, viewer_->state().topic(), output_state_, output_prompts);
        viewer_->DrawView();
        return;
      default:
        break;
    }
  }
  Window::HandleEvent(e);
}

// In single-tool mode the desktop's top row stays free (it shows the caller's screen there).
// Over the whole application the title line, menu bar and status line stay visible.
void HelpWindow::ChangeBounds(const Rect& bounds) {
  Rect r = bounds;
  const int top = (area_ ? area_->a.y : 0) + (single_tool_ ? 1 : 0);
  // The bottom edge is corrected first and the top edge last, so the top rule wins if both cannot
  // hold. With an area of rows 1 to 24, a window asked for at rows 20 to 33 moves up by 9 to rows
  // 11 to 24. The height is kept here; SizeLimits caps it.
  if (area_ && r.b.y > area_->b.y) r.Move(0, area_->b.y - r.b.y);
  if (r.a.y < top) r.Move(0, top - r.a.y);
  Window::ChangeBounds(r);
}

void HelpWindow::SizeLimits(textui::Point& min, textui::Point& max) const {
  Window::SizeLimits(min, max);
  if (area_) {
    max.x = std::max(min.x, std::min(max.x, area_->Width()));
    max.y = std::max(min.y, std::min(max.y, area_->Height()));
  }
  // One row less makes room for the free top row: on a 24-row desktop a zoomed window is 23 rows
  // high, and ChangeBounds places it from row 1.
  if (single_tool_) max.y = std::max(min.y, max.y - 1);
}

}  // namespace kirva::help
