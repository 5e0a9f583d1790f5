// Check boxes and radio buttons: a column (or columns) of tilde items with a marker each.
// Up/Down move between items (radio buttons also press), Space presses the focused item, a hot
// letter (Alt+letter, or the plain letter while the cluster has the focus) or a click presses
// that item. Check boxes keep a bit per item in Value(); radio buttons the item number.
// Palette: dialog entries 16 (normal), 17 (selected), 18 (shortcut), 31 (disabled).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/textui/view.h"

namespace textui {

class Cluster : public View {
 public:
  Cluster(const Rect& bounds, std::vector<std::string> items);
  void Draw() override;
  void HandleEvent(Event& e) override;
  Palette GetPalette() const override { return "\x10\x11\x12\x1F"; }

  uint32_t Value() const { return value_; }
  void SetValue(uint32_t v) { value_ = v; DrawView(); }
  int Focused() const { return sel_; }
  int Count() const { return static_cast<int>(items_.size()); }

 protected:
  virtual bool Marked(int item) const = 0;
  virtual void Press(int item) = 0;
  virtual void MovedTo(int item) { (void)item; }
  virtual std::string_view Icon() const = 0;  // e.g. " [ ] ", the marker replacing position 2
  virtual uint8_t MarkChar() const = 0;

  std::vector<std::string> items_;
  uint32_t value_ = 0;
  int sel_ = 0;

 private:
  int Column(int item) const;
  Point ItemPos(int item) const;
  int ItemAt(Point local) const;
};

class CheckBoxes : public Cluster {
 public:
  using Cluster::Cluster;
  bool Checked(int item) const { return Marked(item); }

 protected:
  bool Marked(int item) const override { return (value_ >> item) & 1u; }
  void Press(int item) override { value_ ^= (1u << item); }
  std::string_view Icon() const override { return " [ ] "; }
  uint8_t MarkChar() const override { return 'X'; }
};

class RadioButtons : public Cluster {
 public:
  using Cluster::Cluster;

 protected:
  bool Marked(int item) const override { return static_cast<int>(value_) == item; }
  void Press(int item) override { value_ = static_cast<uint32_t>(item); }
  void MovedTo(int item) override { value_ = static_cast<uint32_t>(item); }
  std::string_view Icon() const override { return " ( ) "; }
  uint8_t MarkChar() const override { return 7; }
};

}  // namespace textui
