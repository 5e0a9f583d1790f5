/*
 * Shows a text with up to four buttons in a modal dialog and returns the command that ended it.
 * Each entry point leads to the next: one supplies the size, one centres it, one builds the
 * dialog, and RunBox picks the group that runs it. Without a program the answer is cmCancel.
 */
#include "platform/textui/message_box.h"

#include <memory>
#include <vector>

#include "platform/textui/button.h"
#include "platform/textui/commands.h"
#include "platform/textui/desktop.h"
#include "platform/textui/dialog.h"
#include "platform/textui/program.h"
#include "platform/textui/static_text.h"

namespace textui {

namespace {

// Where a message box runs: on the desktop, unless a modal run covers the desktop from outside
// it (a view run over the whole program); then over the whole program, in front of that view.
Group* BoxOwner(Program& p) {
  Desktop* desktop = p.GetDesktop();
  if (desktop == nullptr) return &p;
  View* top = p.TopModal();
  if (top == nullptr || top == &p) return desktop;
  // Meeting the desktop among the owners means the modal view is inside it, so a box run on the
  // desktop can appear in front.
  for (const View* v = top; v != nullptr; v = v->Owner())
    if (v == desktop) return desktop;
  return &p;
}

}  // namespace

uint16_t RunBox(Dialog& box) {
  Program* p = Program::Instance();
  if (p == nullptr) return cmCancel;
  Group* where = BoxOwner(*p);
  if (where != p->GetDesktop() && p->GetDesktop() != nullptr) {
    // The program's coordinates start at the screen corner, so the desktop's origin is added: a
    // box at (20, 7) on a desktop at (0, 1) moves to (20, 8).
    Point at = p->GetDesktop()->Origin() + box.Origin();
    box.MoveTo(at.x, at.y);
  }
  const uint16_t answer = where->ExecView(box);
  return answer == cmClose ? cmCancel : answer;
}

uint16_t MessageBoxRect(const Rect& bounds, const std::string& text, uint16_t options) {
  static const char* const kTitles[] = {"Warning", "Error", "Information", "Confirm"};
  struct Choice { uint16_t flag; const char* title; uint16_t command; };
  static const Choice kButtons[] = {{mfYesButton, "~Y~es", cmYes},
                                    {mfNoButton, "~N~o", cmNo},
                                    {mfOKButton, "O~K~", cmOK},
                                    {mfCancelButton, "Cancel", cmCancel}};
  Program* p = Program::Instance();
  if (p == nullptr) return cmCancel;
  // The low two bits pick the title; the button flags start at 0x0100 and do not disturb them.
  Dialog d(bounds, kTitles[options & 0x3]);
  Point s = d.Size();
  d.Insert(std::make_unique<StaticText>(Rect(3, 2, s.x - 2, s.y - 3), text));
  std::vector<const Choice*> chosen;
  for (const Choice& c : kButtons)
    if (options & c.flag) chosen.push_back(&c);
  int n = static_cast<int>(chosen.size());
  const int w = 10, gap = 2;
  // Centres the row of buttons: three in a 40-column box take 3 * 10 + 2 * 2 = 34 columns and
  // start at 3, 15 and 27.
  int x = (s.x - (n * w + (n - 1) * gap)) / 2;
  for (int i = 0; i < n; ++i) {
    d.Insert(std::make_unique<Button>(Rect(x, s.y - 3, x + w, s.y - 1), chosen[i]->title,
                                      chosen[i]->command, i == 0 ? bfDefault : bfNormal));
    x += w + gap;
  }
  return RunBox(d);
}

uint16_t MessageBoxSized(int width, int height, const std::string& text, uint16_t options) {
  Program* p = Program::Instance();
  if (p == nullptr) return cmCancel;
  Point s = p->GetDesktop() != nullptr ? p->GetDesktop()->Size() : p->Size();
  int x = (s.x - width) / 2, y = (s.y - height) / 2;
  return MessageBoxRect(Rect(x, y, x + width, y + height), text, options);
}

uint16_t MessageBox(const std::string& text, uint16_t options) {
  return MessageBoxSized(40, 9, text, options);
}

}  // namespace textui
