/*
 * Feeds small help sources to the compiler and checks what comes out: the topics with their
 * paragraphs and reference offsets, the error messages, or the finished help file. The first three
 * tests use CompileHelpSource and look at its result directly. The last two use BuildHelpFile, one
 * to see a source refused, the other to read the bytes back as a help file and lay its topics out
 * in lines.
 */
#include "tools/help/help_compiler.h"

#include <gtest/gtest.h>

#include "tools/help/help_test_files.h"

namespace kirva::help {
namespace {

using testing::AllLines;
using testing::OpenBytes;

TEST(HelpCompilerTest, TopicsParagraphsAndCrossReferences) {
  const char* source =
      "# comment\n"
      ".topic 7 keys Keys and {{braces}}\n"
      "\n"
      "Press {Alt F1:list} to go\r\n"
      "back, or see {topic 0:0}.\n"
      "|Tab     next\n"
      "|\n"
      "\n"
      ".topic 0 list\n"
      "Ünïcode ░ text\n";
  // Both references in topic 7 lead to topic 0, once by name and once by number, and that topic is
  // defined further down, so forward references must resolve.
  const CompileResult result = CompileHelpSource(source, "keys.txt");
  ASSERT_TRUE(result.errors.empty()) << result.errors[0];
  ASSERT_EQ(result.topics.size(), 2u);
  const CompiledTopic& keys = result.topics[0];
  EXPECT_EQ(keys.number, 7);
  EXPECT_EQ(keys.name, "keys");
  ASSERT_EQ(keys.paragraphs.size(), 3u);
  EXPECT_FALSE(keys.paragraphs[0].wrap);
  // The title and the empty line after it share one unwrapped paragraph: 17 characters, a line
  // end, and a second line end for the empty line, 19 in all.
  EXPECT_EQ(keys.paragraphs[0].text, "Keys and {braces}\r\r");
  EXPECT_TRUE(keys.paragraphs[1].wrap);
  // The literal is split after \xFF because the F of "F1" is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  EXPECT_EQ(keys.paragraphs[1].text, "Press Alt\xFF" "F1 to go back, or see topic\xFF" "0.\r");
  EXPECT_FALSE(keys.paragraphs[2].wrap);
  EXPECT_EQ(keys.paragraphs[2].text, "Tab     next\r");  // empty lines before the next topic dropped
  ASSERT_EQ(keys.cross_refs.size(), 2u);
  EXPECT_EQ(keys.cross_refs[0].topic, 0);
  // Offsets count from 1 through the whole topic, line ends included. The first paragraph takes 19
  // characters and "Press " six more, so the reference starts at character 19 + 7 = 26.
  EXPECT_EQ(keys.cross_refs[0].offset, 19 + 7);
  EXPECT_EQ(keys.cross_refs[0].length, 6);
  EXPECT_EQ(keys.cross_refs[1].offset, 19 + 33);
  EXPECT_EQ(keys.cross_refs[1].length, 7);
  EXPECT_EQ(result.topics[1].paragraphs[0].text, "\x9A" "n\x8B" "code \xB0 text\r");
}

TEST(HelpCompilerTest, FaultsNameTheFileAndLine) {
  struct Case {
    const char* source;
    // Only the start of the first message, so a message may go on after this text.
    const char* error;
  } cases[] = {
      {"text first\n", "h.txt:1: text before the first .topic"},
      {".topic 1 a\n.topic 40000 b\n", "h.txt:2: topic number \"40000\" is not a number from 0 to 32767"},
      {".topic 1 a\n.topic 2 9lives\n", "h.txt:2: topic name \"9lives\" must start with a letter"},
      {".topic 1 a\n.topic 1 b\n", "h.txt:2: topic number 1 is defined twice"},
      {".topic 1 a\n.topic 2 a\n", "h.txt:2: topic name a is defined twice"},
      {".topic 1 a\n.title x\n", "h.txt:2: unknown directive .title"},
      {".topic 1 a\nsee {b:missing}\n", "h.txt:2: cross reference to missing, which is no topic name"},
      {".topic 1 a\nsee {b:12}\n", "h.txt:2: cross reference to 12, which is no topic number"},
      {".topic 1 a\nsee {b\n", "h.txt:2: cross reference without its closing \"}\""},
      {".topic 1 a\nsee {b}\n", "h.txt:2: cross reference \"{b}\" must read {words:target}"},
      {".topic 1 a\none } two\n", "h.txt:2: \"}\" without \"{\""},
      {".topic 1 a\n\n\ttab\n", "h.txt:3: control character 9 in the text"},
      {".topic 1 a\n\xE2\x82\xAC\n", "h.txt:2: the line is not UTF-8 text of code page 437 characters"},
      {".topic 1 a\n\xFF\n", "h.txt:2: the line is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const CompileResult result = CompileHelpSource(c.source, "h.txt");
    // Must be an ASSERT, since errors[0] is read next and does not exist in an empty list.
    ASSERT_FALSE(result.errors.empty());
    // rfind with position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(result.errors[0].rfind(c.error, 0), 0u) << result.errors[0];
  }
}

TEST(HelpCompilerTest, FaultsAreListedInLineOrder) {
  const CompileResult result = CompileHelpSource(".topic 1 a\nsee {b:nowhere}\n.topic x\n", "h.txt");
  ASSERT_EQ(result.errors.size(), 2u);
  EXPECT_EQ(result.errors[0].rfind("h.txt:2: cross reference to nowhere", 0), 0u) << result.errors[0];
  EXPECT_EQ(result.errors[1].rfind("h.txt:3: topic number \"x\"", 0), 0u) << result.errors[1];
}

TEST(HelpCompilerTest, ReferencesBeyondOffset32767AreRefused) {
  std::string source = ".topic 1 a\n";
  for (int i = 0; i < 400; ++i) source += std::string(90, 'x') + "\n\n";
  source += "{late:a}\n";
  std::vector<std::uint8_t> file;
  std::vector<std::string> errors;
  EXPECT_FALSE(BuildHelpFile(source, "big.txt", &file, &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "big.txt:802: cross reference lies beyond character 32767 of its topic");
}

TEST(HelpCompilerTest, CompiledFileReadsBackAsWritten) {
  const char* source =
      ".topic 3 three Three\n"
      "One two three four five six {seven eight:0} nine.\n"
      ".topic 0 list Topic list\n"
      "|{Three:three}\n";
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildHelpFile(source, "s.txt", &bytes, &errors));
  auto file = OpenBytes(bytes);
  ASSERT_NE(file, nullptr);
  HelpTopic three = file->GetTopic(3);
  // The blank after "eight" falls on column 21 and stays at the end of its line.
  EXPECT_EQ(AllLines(three, 20), (std::vector<std::string>{"Three", "One two three four ",
                                                            "five six seven\xFF" "eight ", "nine."}));
  const CrossRefPlace place = three.GetCrossRef(1);
  EXPECT_EQ(place.line, 3);
  EXPECT_EQ(place.column, 9);
  EXPECT_EQ(place.length, 11);
  EXPECT_EQ(place.topic, 0);
  HelpTopic list = file->GetTopic(0);
  list.SetWidth(20);
  EXPECT_EQ(list.GetCrossRef(1).topic, 3);
  EXPECT_EQ(list.GetCrossRef(1).line, 2);
}

}  // namespace
}  // namespace kirva::help
