/*
 * Checks wrapping through HelpTopic's public calls: first the line-breaking rules on single
 * paragraphs, then line access, cross reference places and the cost of drawing across whole
 * topics. The expected values are literal lines and positions, so a change in what a line consumes
 * shows up both in the text and in the reference columns. The last test reads the wrap counter to
 * prove that sequential reading does not start over for each line.
 */
#include "tools/help/help_topic.h"

#include <gtest/gtest.h>

#include "tools/help/help_test_files.h"
#include "tools/help/help_wrap.h"

namespace kirva::help {
namespace {

using testing::AllLines;

TEST(HelpWrapTest, OneParagraphIntoLines) {
  struct Case {
    const char* name;
    std::string text;
    bool wrap;
    int width;
    // At width 9, "one two three four" has its last fitting blank after "two", giving "one two ",
    // then "three " and "four". A blank directly after a full line stays with it, so "aaaa bbbbb "
    // is 11 characters at width 10.
    std::vector<std::string> lines;
  } cases[] = {
      {"word longer than the width is cut at the width", "abcdefghijklmno pqr", true, 6,
       {"abcdef", "ghijkl", "mno ", "pqr"}},
      {"a line ending at a blank keeps the blank", "aaaa bbbbb cc", true, 10, {"aaaa bbbbb ", "cc"}},
      {"break at the last blank that fits", "one two three four", true, 9, {"one two ", "three ", "four"}},
      {"carriage returns end lines", "ab\rcd\r\rlast", true, 40, {"ab", "cd", "", "last"}},
      {"a last run exactly the width stays whole", "aaaa bbbbb", true, 10, {"aaaa bbbbb"}},
      {"a line of exactly the width before a line end", "aaaa bbbb\rcc", true, 10, {"aaaa bbbb", "cc"}},
      {"unwrapped lines are kept however wide", "a long unwrapped line\rnext", false, 5,
       {"a long unwrapped line", "next"}},
      {"paragraph ending without a line end", "first\rrest of it", false, 80, {"first", "rest of it"}},
      {"width 1", "ab c", true, 1, {"a", "b ", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpTopic topic({{c.wrap, c.text}}, {});
    EXPECT_EQ(AllLines(topic, c.width), c.lines);
  }
}

TEST(HelpWrapTest, RunsOfMoreThan255BytesContinueOnTheNextLine) {
  const std::string run300(300, 'x');
  const std::string run255(255, 'y');
  struct Case {
    std::string text;
    bool wrap;
    int width;
    // A line holds at most 255 bytes of text even when unwrapped or given a width of 300, so 300
    // bytes split into 255 and 45. A carriage return straight after 255 bytes still belongs to
    // that line and adds no empty one.
    std::vector<std::string> lines;
  } cases[] = {
      {run300, false, 78, {std::string(255, 'x'), std::string(45, 'x')}},
      {run255 + "\rz", false, 78, {run255, "z"}},  // 256 bytes with the line end: one line
      {run300, true, 300, {std::string(255, 'x'), std::string(45, 'x')}},
  };
  for (const Case& c : cases) {
    HelpTopic topic({{c.wrap, c.text}}, {});
    EXPECT_EQ(AllLines(topic, c.width), c.lines);
  }
}

// The references cover "Title", "list of topics", "index" and the final "d", the last byte of the
// text.
HelpTopic SampleTopic() {
  // Concatenated text: "Title\r" (1-6), "See the list of topics and the index.\r" (7-44),
  // "\rEnd" (45-48).
  return HelpTopic({{false, "Title\r"}, {true, "See the list of topics and the index.\r"}, {false, "\rEnd"}},
                   {{10, 1, 5}, {20, 15, 14}, {30, 38, 5}, {40, 48, 1}});
}

TEST(HelpTopicTest, LinesAcrossParagraphs) {
  HelpTopic topic = SampleTopic();
  EXPECT_EQ(AllLines(topic, 16), (std::vector<std::string>{"Title", "See the list of ", "topics and the ",
                                                            "index.", "", "End"}));
  EXPECT_EQ(topic.GetLine(7), "");
  EXPECT_EQ(topic.GetLine(0), "");
  EXPECT_EQ(topic.GetLine(3), "topics and the ");
}

TEST(HelpTopicTest, CrossReferencesAreLocatedInTheWrappedLines) {
  HelpTopic topic = SampleTopic();
  struct Case {
    int width;
    std::vector<CrossRefPlace> places;
  } cases[] = {
      {16, {{0, 1, 5, 10}, {8, 2, 14, 20}, {0, 4, 5, 30}, {2, 6, 1, 40}}},
      {80, {{0, 1, 5, 10}, {8, 2, 14, 20}, {31, 2, 5, 30}, {2, 4, 1, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    topic.SetWidth(c.width);
    ASSERT_EQ(topic.NumCrossRefs(), 4);
    for (int i = 1; i <= 4; ++i) {
      const CrossRefPlace got = topic.GetCrossRef(i);
      const CrossRefPlace& want = c.places[i - 1];
      EXPECT_EQ(got.column, want.column) << i;
      EXPECT_EQ(got.line, want.line) << i;
      EXPECT_EQ(got.length, want.length) << i;
      EXPECT_EQ(got.topic, want.topic) << i;
    }
  }
  EXPECT_EQ(topic.GetCrossRef(5).line, 0);
}

TEST(HelpTopicTest, CrossReferencesOutsideTheTextAreDropped) {
  // The text is 4 bytes long, so offsets 0, 5 and -3 go and 2 and 4 stay. Only the start counts:
  // the last reference is kept although its second byte lies beyond the text.
  HelpTopic topic({{true, "abc\r"}}, {{1, 0, 1}, {2, 2, 1}, {3, 5, 1}, {4, -3, 1}, {5, 4, 2}});
  topic.SetWidth(20);
  ASSERT_EQ(topic.NumCrossRefs(), 2);
  EXPECT_EQ(topic.GetCrossRef(1).topic, 2);
  EXPECT_EQ(topic.GetCrossRef(2).topic, 5);  // on the line end of the last line
  EXPECT_EQ(topic.GetCrossRef(2).line, 1);
  EXPECT_EQ(topic.GetCrossRef(2).column, 3);
}

TEST(HelpTopicTest, DrawingLineByLineWrapsEachParagraphOnce) {
  std::vector<HelpParagraph> paragraphs;
  for (int i = 0; i < 40; ++i) paragraphs.push_back({true, "some words to wrap over a few lines each\r"});
  HelpTopic topic(paragraphs, {});
  topic.SetWidth(12);
  const int lines = topic.NumLines();
  const std::uint64_t counted = topic.wrapped_line_count();
  EXPECT_EQ(counted, static_cast<std::uint64_t>(lines));
  std::vector<std::string> drawn;
  for (int i = 1; i <= lines; ++i) drawn.push_back(topic.GetLine(i));
  // Reading all lines in order costs one further pass, not a restart per line.
  EXPECT_EQ(topic.wrapped_line_count(), counted + lines);

  // Going back or changing the width starts again from the top, with the same lines.
  EXPECT_EQ(topic.GetLine(2), drawn[1]);
  EXPECT_EQ(topic.wrapped_line_count(), counted + lines + 2);
  topic.SetWidth(30);
  topic.SetWidth(12);
  EXPECT_EQ(topic.GetLine(5), drawn[4]);
  EXPECT_EQ(topic.wrapped_line_count(), counted + lines + 2 + 5);
}

}  // namespace
}  // namespace kirva::help
