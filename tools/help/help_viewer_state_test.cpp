/*
 * Drives HelpViewerState with keys, mouse presses, scrolling and resizing, without a window, and
 * checks the topic, selection, history and scroll position it ends with. The small help sources go
 * through BuildHelpFile and are opened from memory, so the expected columns and line counts depend
 * on their exact wording. In each test the file is declared before the state, so the state, which
 * keeps a reference to it, is destroyed first.
 */
#include "tools/help/help_viewer_state.h"

#include <gtest/gtest.h>

#include "tools/help/help_compiler.h"
#include "tools/help/help_test_files.h"

namespace kirva::help {
namespace {

using testing::OpenBytes;

std::unique_ptr<HelpFile> Compile(const std::string& source) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a value and cannot
  // stand in a function that returns a pointer.
  EXPECT_TRUE(BuildHelpFile(source, "t.txt", &bytes, &errors)) << (errors.empty() ? "" : errors[0]);
  return OpenBytes(bytes);
}

// Topics 0 … 10; topic k leads to k + 1 (the last one back to 0).
std::unique_ptr<HelpFile> ChainFile() {
  std::string source;
  for (int k = 0; k <= 10; ++k) {
    source += ".topic " + std::to_string(k) + " t" + std::to_string(k) + "\n";
    source += "Topic " + std::to_string(k) + ", next {topic:" + std::to_string(k == 10 ? 0 : k + 1) + "}.\n";
  }
  source += ".topic 20 plain\nNo links here.\n";
  return Compile(source);
}

TEST(HelpViewerStateTest, NineLinksThenAltF1EightTimes) {
  auto file = ChainFile();
  HelpViewerState state(*file, 1, 60, 10);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(state.HandleKey(kKeyEnter), HelpKeyResult::kHandled);
  EXPECT_EQ(state.topic_number(), 10);
  std::vector<int> shown;
  for (int i = 0; i < 8; ++i) {
    state.HandleKey(kKeyAltF1);
    shown.push_back(state.topic_number());
  }
  // Topics 1 to 10 were shown, but the history keeps the last eight, 3 to 10. Seven steps back
  // reach 3; the eighth finds nothing left and gives topic 0, not 2.
  EXPECT_EQ(shown, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 0}));
  EXPECT_EQ(state.topic().GetLine(1), "Topic 0, next topic.");
}

TEST(HelpViewerStateTest, AltF1InAFreshWindowShowsTheTopicList) {
  auto file = ChainFile();
  HelpViewerState state(*file, 5, 60, 10);
  state.HandleKey(kKeyAltF1);
  EXPECT_EQ(state.topic_number(), 0);
  EXPECT_EQ(state.topic().GetLine(1), "Topic 0, next topic.");
}

TEST(HelpViewerStateTest, TopicListThenBackReturnsToTheTopicBefore) {
  auto file = ChainFile();
  HelpViewerState state(*file, 4, 60, 10);
  state.SwitchToTopic(0);  // Alt+T
  EXPECT_EQ(state.topic_number(), 0);
  state.HandleKey(kKeyAltF1);
  EXPECT_EQ(state.topic_number(), 4);
  EXPECT_EQ(state.history().entry(2), 0);
}

TEST(HelpViewerStateTest, TabAndEnterOnATopicWithoutReferencesChangeNothing) {
  auto file = ChainFile();
  HelpViewerState state(*file, 20, 60, 10);
  for (std::uint16_t key : {kKeyTab, kKeyShiftTab, kKeyEnter}) {
    EXPECT_EQ(state.HandleKey(key), HelpKeyResult::kHandled);
    EXPECT_EQ(state.topic_number(), 20);
    EXPECT_EQ(state.selected(), 1);
    // entry(2) is the topic behind the current one; a followed link would have put 20 there.
    EXPECT_EQ(state.history().entry(2), 0);
  }
  EXPECT_EQ(state.HandleKey(kKeyEsc), HelpKeyResult::kClose);
  EXPECT_EQ(state.HandleKey(0x1E61), HelpKeyResult::kIgnored);
}

std::unique_ptr<HelpFile> ManyLinksFile() {
  std::string source = ".topic 0 list\n|{first:a} and {second:b}\n";
  for (int i = 0; i < 30; ++i) source += "|filler line\n";
  source += "|" + std::string(70, ' ') + "{far:c}\n";
  source += ".topic 1 a\nA\n.topic 2 b\nB\n.topic 3 c\nC\n";
  return Compile(source);
}

TEST(HelpViewerStateTest, TabCyclesAndScrollsTheSelectionIntoView) {
  auto file = ManyLinksFile();
  HelpViewerState state(*file, 0, 40, 10);
  struct Step {
    std::uint16_t key;
    int selected, scroll_column, scroll_line;
  } steps[] = {
      {kKeyTab, 2, 0, 0},
      {kKeyTab, 3, 31, 22},  // column 70 of line 32: now the view's last column and row
      {kKeyTab, 1, 0, 0},    // after the last comes the first
      {kKeyShiftTab, 3, 31, 22},
      {kKeyShiftTab, 2, 10, 0},  // "second" at column 10 of line 1
  };
  // Each step starts from the selection and scroll position the last one left, so the order of the
  // table matters. The view moves just far enough for reference 3: 70 - 39 = 31 columns and, with
  // lines counted from 0, 31 - 9 = 22.
  for (const Step& s : steps) {
    state.HandleKey(s.key);
    EXPECT_EQ(state.selected(), s.selected);
    EXPECT_EQ(state.scroll_column(), s.scroll_column);
    EXPECT_EQ(state.scroll_line(), s.scroll_line);
  }
  state.HandleKey(kKeyEnter);
  EXPECT_EQ(state.topic_number(), 2);
}

TEST(HelpViewerStateTest, DrawingColoursTheReferences) {
  auto file = ManyLinksFile();
  HelpViewerState state(*file, 0, 20, 5);
  HelpRow row = state.DrawRow(0);
  EXPECT_EQ(row.text, "first and second    ");
  const auto N = HelpColour::kNormal, R = HelpColour::kCrossRef, S = HelpColour::kSelectedCrossRef;
  std::vector<HelpColour> want(20, N);
  for (int c = 0; c < 5; ++c) want[c] = S;
  for (int c = 10; c < 16; ++c) want[c] = R;
  EXPECT_EQ(row.colours, want);

  // Scrolled right by 12: "second" begins left of the view and is coloured from column 0.
  state.ScrollTo(12, 0);
  row = state.DrawRow(0);
  EXPECT_EQ(row.text, "cond                ");
  EXPECT_EQ(row.colours[0], R);
  EXPECT_EQ(row.colours[3], R);
  EXPECT_EQ(row.colours[4], N);
  // The list has 32 lines, so row 40 lies past its end and is drawn blank.
  EXPECT_EQ(state.DrawRow(40).text, std::string(20, ' '));
}

TEST(HelpViewerStateTest, MousePressSelectsAndDoubleClickFollows) {
  auto file = ManyLinksFile();
  HelpViewerState state(*file, 0, 40, 10);
  state.HandlePress(7, 0, false);  // between the references
  EXPECT_EQ(state.selected(), 1);
  state.HandlePress(12, 0, false);
  EXPECT_EQ(state.selected(), 2);
  EXPECT_EQ(state.topic_number(), 0);
  // The press selects reference 1 before the double click follows it, so topic 1 opens although
  // reference 2 was selected.
  state.HandlePress(0, 0, true);
  EXPECT_EQ(state.topic_number(), 1);
  EXPECT_EQ(state.history().entry(2), 0);
}

TEST(HelpViewerStateTest, ResizingRewrapsAndKeepsTheScrollInsideTheLimits) {
  auto file = Compile(".topic 0 list\nword word word word word word word word word word word word\n");
  HelpViewerState state(*file, 0, 20, 2);
  EXPECT_EQ(state.line_count(), 3);
  // Four words fill a line of 20, which gives 3 lines; the limits are 78 - 20 = 58 columns and 3 -
  // 2 = 1 line.
  state.ScrollTo(100, 100);
  EXPECT_EQ(state.scroll_column(), 58);
  EXPECT_EQ(state.scroll_line(), 1);
  // All twelve words now fit one line. The limits shrink to 78 - 70 = 8 columns and 0 lines, which
  // pulls the position back from 58 and 1.
  state.SetSize(70, 2);  // zoomed
  EXPECT_EQ(state.line_count(), 1);
  EXPECT_EQ(state.scroll_column(), 8);
  EXPECT_EQ(state.scroll_line(), 0);
  EXPECT_EQ(state.DrawRow(0).text.size(), 70u);
}

}  // namespace
}  // namespace kirva::help
