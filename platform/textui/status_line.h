// The status line: one definition of keys per range of help contexts; it shows the first
// definition whose range holds the help context of the focused view (of the innermost modal
// run). Keys of that definition turn into their commands before anyone else sees them (the
// program's event fetch asks the status line first); items with an empty text are active but
// not shown; a click on a shown item gives its command.
// Palette (into the application's): 1 normal, 2 disabled, 3 shortcut, 4 selected,
// 5 selected disabled, 6 selected shortcut (application entries 2..7).
//
// Usage: StatusLine(r, {StatusDef{0, 0xFFFF, {{"~F1~ Help", kbF1, 1701}, {"", kbAltX, cmQuit}}}})
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/textui/view.h"

namespace textui {

struct StatusItem {
  std::string text;    // tilde text; empty = hidden key
  KeyCode key = 0;     // 0 = no key (a click only)
  uint16_t command = 0;
};

struct StatusDef {
  uint16_t min = 0;
  uint16_t max = 0xFFFF;
  std::vector<StatusItem> items;
};

class StatusLine : public View {
 public:
  StatusLine(const Rect& bounds, std::vector<StatusDef> defs);

  void Draw() override;
  void HandleEvent(Event& e) override;
  Palette GetPalette() const override { return "\x02\x03\x04\x05\x06\x07"; }
  // Chooses the definition for the focused view's help context; redraws on a change.
  void Update();
  // Text shown after the items for a help context (none by default).
  virtual std::string Hint(uint16_t help_ctx) { (void)help_ctx; return {}; }

  const StatusDef* CurrentDef() const;
  uint16_t ShownContext() const { return context_; }
  void SetDefs(std::vector<StatusDef> defs) { defs_ = std::move(defs); Update(); DrawView(); }

 private:
  const StatusItem* ItemAt(int x) const;

  std::vector<StatusDef> defs_;
  uint16_t context_ = 0;
  bool context_known_ = false;
  const StatusItem* pressed_ = nullptr;
};

}  // namespace textui
