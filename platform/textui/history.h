// The history arrow beside an input line: a click on it, or Down while the input line has
// the focus, opens a history window listing the earlier texts of the line's history list
// (newest first); choosing one puts it into the line. The line's text is added to the list
// whenever the line loses the focus (also when its dialog closes) and on cmRecordHistory.
// Palette: dialog entries 22 (arrow), 23 (sides).
#pragma once

#include <cstdint>

#include "platform/textui/dialog.h"
#include "platform/textui/list_viewer.h"
#include "platform/textui/view.h"

namespace textui {

class InputLine;

class History : public View {
 public:
  History(const Rect& bounds, InputLine* link, uint16_t history_id);
  void Draw() override;
  void HandleEvent(Event& e) override;
  Palette GetPalette() const override { return "\x16\x17"; }
  uint16_t HistoryId() const { return history_id_; }
  // Opens the history window; true when an entry was chosen.
  bool Open();

 private:
  void Record();
  InputLine* link_;
  uint16_t history_id_;
};

// The window of a history list, run modally inside the input line's dialog.
class HistoryWindow : public Window {
 public:
  HistoryWindow(const Rect& bounds, uint16_t history_id);
  Palette GetPalette() const override { return {}; }  // uses the dialog's colours as they are
  void HandleEvent(Event& e) override;
  // The chosen text (valid after a run ending in cmOK).
  std::string Selection() const;

 private:
  ListBox* list_;
};

}  // namespace textui
