// A list viewer: shows items 0..Range()-1 of a list in one or more columns, one focused item,
// with an optional vertical scroll bar. Up/Down/PgUp/PgDn/Home/End/Ctrl+PgUp/Ctrl+PgDn and
// clicks move the focus; Enter, Space or a double click select the focused item (broadcast
// cmListItemSelected to the owner, info: the viewer). GetText gives an item's text.
// ListBox is a list viewer over a vector of texts.
// Palette: dialog entries 26 (active), 26 (inactive), 27 (focused), 28 (selected), 29 (divider).
#pragma once

#include <string>
#include <vector>

#include "platform/textui/view.h"

namespace textui {

class ScrollBar;

class ListViewer : public View {
 public:
  ListViewer(const Rect& bounds, int num_cols, ScrollBar* v_scroll_bar);

  void Draw() override;
  void HandleEvent(Event& e) override;
  void SetState(uint16_t state, bool enable) override;
  void ChangeBounds(const Rect& bounds) override;
  Palette GetPalette() const override { return "\x1A\x1A\x1B\x1C\x1D"; }

  virtual std::string GetText(int item, int max_len) const = 0;
  virtual bool IsSelected(int item) const { return item == focused_; }
  virtual void FocusItem(int item);
  virtual void SelectItem(int item);

  int Range() const { return range_; }
  void SetRange(int range);
  int Focused() const { return focused_; }
  int TopItem() const { return top_item_; }

 protected:
  int VisibleItems() const { return size_.y * num_cols_; }
  int range_ = 0;
  int focused_ = 0;
  int top_item_ = 0;
  int num_cols_;
  ScrollBar* v_scroll_bar_;
};

class ListBox : public ListViewer {
 public:
  ListBox(const Rect& bounds, int num_cols, ScrollBar* v_scroll_bar);
  std::string GetText(int item, int max_len) const override;
  void SetItems(std::vector<std::string> items);
  const std::vector<std::string>& Items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

}  // namespace textui
