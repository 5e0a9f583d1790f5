// The help window: a framework window titled "Help" (help context 336, colours from application
// entries 128-135) holding the help viewer, which shows one topic with its cross references
// and scrolls with the frame's two scroll bars. The window owns the help file it shows.
//
// Commands: 23 previous topic, 5001 topic list, 5000 print or save the topic, 11 is taken as
// 4, and 4 ends a modal run of the window. In single-tool mode the window never covers the
// desktop's top row; run over the whole application it stays within the desktop's area. `on_closed` runs when the window is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/textui/scroll_bar.h"
#include "platform/textui/window.h"
#include "tools/help/help_file.h"
#include "tools/help/help_output.h"
#include "tools/help/help_viewer_state.h"

namespace kirva::help {

inline constexpr std::uint16_t kHelpWindowContext = 336;
inline constexpr std::uint16_t kCommandPreviousTopic = 23;
inline constexpr std::uint16_t kCommandPrintHelp = 5000;
inline constexpr std::uint16_t kCommandTopicList = 5001;

// The scrolling view inside the help window.
class HelpViewer : public textui::View {
 public:
  HelpViewer(const textui::Rect& bounds, HelpFile& file, std::uint16_t topic, textui::ScrollBar* horizontal,
             textui::ScrollBar* vertical);

  void Draw() override;
  void HandleEvent(textui::Event& event) override;
  void ChangeBounds(const textui::Rect& bounds) override;
  // Viewer colours 1-3 are the window's entries 6-8: normal text, reference, selected reference.
  textui::Palette GetPalette() const override { return "\x06\x07\x08"; }

  void SwitchToTopic(std::uint16_t topic);
  void PreviousTopic();
  HelpViewerState& state() { return state_; }

 private:
  // After the topic or the size changed: scroll bar limits and positions, and a redraw.
  void Refresh();

  HelpViewerState state_;
  textui::ScrollBar* horizontal_;
  textui::ScrollBar* vertical_;
};

class HelpWindow : public textui::Window {
 public:
  // `bounds` in the coordinates of the group the window goes into.
  HelpWindow(const textui::Rect& bounds, std::unique_ptr<HelpFile> file, std::uint16_t topic, bool single_tool);
  ~HelpWindow() override;

  void HandleEvent(textui::Event& event) override;
  void ChangeBounds(const textui::Rect& bounds) override;
  void SizeLimits(textui::Point& min, textui::Point& max) const override;
  textui::Palette GetPalette() const override { return "\x80\x81\x82\x83\x84\x85\x86\x87"; }

  // Keeps the window inside `area` (in the owner's coordinates) when it is moved, resized or
  // zoomed; a window run over the whole application is kept to the desktop's area this way.
  void KeepWithin(const textui::Rect& area) { area_ = area; }

  HelpViewer& viewer() { return *viewer_; }
  HelpFile& file() { return *file_; }
  std::uint16_t topic_list_topic() const { return topic_list_topic_; }

  std::function<void()> on_closed;
  HelpOutputPrompts output_prompts = StandardOutputPrompts();
  const HelpOutputState& output_state() const { return output_state_; }

 private:
  std::unique_ptr<HelpFile> file_;
  HelpViewer* viewer_ = nullptr;
  std::uint16_t topic_list_topic_ = 0;
  HelpOutputState output_state_;
  bool single_tool_;
  std::optional<textui::Rect> area_;  // the owner's extent when empty
};

}  // namespace kirva::help
