/*
 * Checks the indicator's cells as they appear on the screen of a headless program, with the view
 * sitting on the bottom frame row of a real window. It also checks that an unchanged value causes
 * no repaint and that dragging switches the line.
 */
#include "tools/editor/indicator.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/textui/test_app.h"
#include "platform/textui/window.h"

namespace editor {
namespace {

using namespace textui;

TEST(IndicatorTest, MarksAndLineColumnWithTheColonOnTheNinthCell) {
  HeadlessBackend backend;
  TestApp app(backend);
  auto w = std::make_unique<Window>(Rect(0, 0, 40, 10), "W");
  auto* ind = w->Insert(std::make_unique<Indicator>(Rect(2, 9, 16, 10)));
  app.GetDesktop()->Insert(std::move(w));
  struct Case { IndicatorState value; const char* cells; };
  const Case cases[] = {
      {{0, 0, false, false, false}, "\xCD\xCD\xCD\xCD\xCD\xCD 1:1 \xCD\xCD\xCD"},
      {{11, 122, true, true, true}, "IMW\xCD\xCD 12:123 \xCD"},
      {{9998, 0, false, true, false}, "\xCDM\xCD 9999:1 \xCD\xCD\xCD"},
  };
  for (const Case& c : cases) {
    ind->SetValue(c.value);
    EXPECT_EQ(app.Row(9).substr(2, 14), c.cells);
    // Screen column 10 is the view's left edge 2 plus cell 8, whatever the length of the line
    // number.
    EXPECT_EQ(app.Row(9)[10], ':');
  }
  int presents = backend.PresentCount();
  ind->SetValue(cases[2].value);   // nothing changed: no repaint asked for
  app.UpdateScreen();
  EXPECT_EQ(backend.PresentCount(), presents);
  ind->SetState(sfDragging, true);
  EXPECT_EQ(app.Row(9).substr(2, 3), "\xC4M\xC4");
}

}  // namespace
}  // namespace editor
