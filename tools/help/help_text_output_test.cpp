/*
 * Runs small topics through WriteHelpText into a sink that collects the bytes and can be told to
 * fail, then compares the exact output.
 */
#include "tools/help/help_text_output.h"

#include <gtest/gtest.h>

namespace kirva::help {
namespace {

class StringSink : public HelpTextSink {
 public:
  // A negative count is never decremented and never equals zero, so the default sink accepts every
  // write.
  explicit StringSink(int writes_before_failing = -1) : left_(writes_before_failing) {}
  bool Write(std::string_view bytes) override {
    if (left_ == 0) return false;
    if (left_ > 0) --left_;
    text += bytes;
    return true;
  }
  std::string text;

 private:
  int left_;
};

TEST(HelpTextOutputTest, NoHelpTopic) {
  HelpTopic topic = HelpTopic::NoHelp();
  StringSink sink;
  EXPECT_TRUE(WriteHelpText(topic, sink));
  EXPECT_EQ(sink.text, "\r\n No help available in this context.\r\n");
}

TEST(HelpTextOutputTest, CharacterFilter) {
  struct Case {
    unsigned char in;
    char out;
  } cases[] = {{'a', 'a'}, {' ', ' '}, {127, 127}, {223, '-'}, {196, ' '}, {179, ' '},
               {201, ' '}, {255, ' '}, {128, ' '}, {7, ' '}, {'~', '~'}};
  for (const Case& c : cases) EXPECT_EQ(FilterHelpCharacter(static_cast<char>(c.in)), c.out) << int(c.in);

  // The three box characters and the real blank give four spaces, and the bare carriage return
  // only ends the line.
  HelpTopic topic({{false, "\xC9\xCD\xBB Box\r\xDF\xDF\xDF"}}, {});
  StringSink sink;
  EXPECT_TRUE(WriteHelpText(topic, sink));
  EXPECT_EQ(sink.text, "    Box\r\n---\r\n");
}

TEST(HelpTextOutputTest, LinesAreWrappedAt78ColumnsWhateverTheWindowWidth) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word ";
  HelpTopic topic({{true, words}}, {});
  topic.SetWidth(20);  // a narrow window
  StringSink sink;
  EXPECT_TRUE(WriteHelpText(topic, sink));
  // Fifteen words with their blanks fill 75 columns; a sixteenth word would end at column 79, past
  // 78.
  EXPECT_EQ(sink.text, words.substr(0, 75) + "\r\n" + words.substr(75) + "\r\n");  // 15 words a line
  EXPECT_EQ(topic.width(), kOutputWidth);
}

TEST(HelpTextOutputTest, AFailedWriteEndsTheOutput) {
  HelpTopic topic({{false, "one\rtwo\rthree"}}, {});
  // The single permitted write takes "one"; the refusal of "two" ends the loop before "three".
  StringSink sink(1);
  EXPECT_FALSE(WriteHelpText(topic, sink));
  EXPECT_EQ(sink.text, "one\r\n");
}

}  // namespace
}  // namespace kirva::help
