/*
 * Builds help files in memory, opens them and checks what the reader finds and shows.
 * SmallHelpFile gets its bytes from the writer, so its cases also hold reader and writer to one
 * layout; HandMadeFile sets each field itself, for index entries the writer does not make. The
 * cases keep three outcomes apart: help data read, no help data (an open file with an empty
 * index), and a damaged header or index (a null file).
 */
#include "tools/help/help_file.h"

#include <gtest/gtest.h>

#include "tools/help/help_format.h"
#include "tools/help/help_test_files.h"

namespace kirva::help {
namespace {

using testing::AllLines;
using testing::Bytes;
using testing::Concat;
using testing::ExecutableImage;
using testing::OpenBytes;
using testing::PutLongint;
using testing::PutWord;
using testing::TaggedBlock;

// Topics 0 and 5 leave index entries 1 to 4 without text. The topics take 20 and 19 bytes after
// the 12-byte header, so the index starts at 51, and its 4 + 6 x 4 bytes bring the file to 79.
std::vector<std::uint8_t> SmallHelpFile() {
  HelpFileWriter writer;
  std::string error;
  EXPECT_TRUE(writer.Add(0, {{false, "Topic list\r"}}, {}, &error));
  EXPECT_TRUE(writer.Add(5, {{true, "Five\r"}}, {{0, 1, 4}}, &error));
  return writer.Build();
}

const std::vector<std::string> kNoHelpLines = {"", " No help available in this context."};

// An image of 2 pages with 100 bytes in the last one ends at 1024 - 412 = 612. In the last case
// the reader has to pass three prefixes to reach 41.
TEST(HelpFileTest, FindsHelpDataBehindPrefixes) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> prefix;
    std::int64_t base;  // pages x 512 - (512 - bytes in the last page) mod 512; a block's length + 8
  } cases[] = {
      {"none", {}, 0},
      {"executable, full last page", ExecutableImage(3, 0), 1536},
      {"executable, partial last page", ExecutableImage(2, 100), 612},
      {"tagged block", TaggedBlock(37), 45},
      {"executable then two tagged blocks", Concat(Concat(ExecutableImage(1, 20), TaggedBlock(0)), TaggedBlock(5)),
       20 + 8 + 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = OpenBytes(Concat(c.prefix, SmallHelpFile()));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->found());
    // Checks the prefix itself first, so that a wrongly built fixture is not taken for a fault of
    // the reader.
    ASSERT_EQ(static_cast<std::int64_t>(c.prefix.size()), c.base);
    EXPECT_EQ(file->base(), c.base);
    HelpTopic topic = file->GetTopic(5);
    EXPECT_EQ(AllLines(topic, 40), std::vector<std::string>{"Five"});
    topic = file->GetTopic(0);
    EXPECT_EQ(AllLines(topic, 40), std::vector<std::string>{"Topic list"});
  }
}

// A length of -8 plus the 8-byte block head gives a step of 0, and so does an image of zero pages;
// following either would probe the same place for ever.
TEST(HelpFileTest, StreamsWithoutHelpDataGiveAnEmptyIndex) {
  std::vector<std::uint8_t> mz_without_pages;
  PutWord(mz_without_pages, 0x5A4D);
  PutWord(mz_without_pages, 0);
  PutWord(mz_without_pages, 0);
  PutWord(mz_without_pages, 0);
  std::vector<std::uint8_t> block_going_back = Bytes("FBXY");
  PutLongint(block_going_back, -8);
  std::vector<std::uint8_t> block_beyond_end = Bytes("FBXY");
  PutLongint(block_beyond_end, 1000000);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"seven bytes of a signature", Bytes(std::string("FBHF\0\0\0", 7))},
      {"plain text", Bytes("This is not a help file at all.")},
      {"help data not at a block boundary", Concat(Bytes("x"), SmallHelpFile())},
      {"executable of zero pages", Concat(mz_without_pages, SmallHelpFile())},
      {"tagged block of length -8", Concat(block_going_back, SmallHelpFile())},
      {"tagged block longer than the file", Concat(block_beyond_end, SmallHelpFile())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = OpenBytes(c.bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->found());
    EXPECT_TRUE(file->index().empty());
    // Some inputs hold topics 0 and 5 out of the reader's reach; their text would appear here if
    // that data were found.
    for (std::uint16_t n : {0, 5, 336}) {
      HelpTopic topic = file->GetTopic(n);
      EXPECT_EQ(AllLines(topic, 70), kNoHelpLines);
    }
  }
}

// The 8-byte probe matches in these cases, so the data counts as found and the failure gives null,
// not an empty index. Ten bytes are enough for the probe but not for the 12-byte header.
TEST(HelpFileTest, UnreadableHeaderOrIndexFailsTheOpen) {
  const std::vector<std::uint8_t> good = SmallHelpFile();
  std::vector<std::uint8_t> index_beyond_end = good;
  // Together with the next line this makes the index position 65535, far past the 79 bytes of the
  // file.
  index_beyond_end[8] = 0xFF;
  index_beyond_end[9] = 0xFF;
  std::vector<std::uint8_t> wrong_index_type = good;
  const std::size_t p = good[8] | (good[9] << 8);
  wrong_index_type[p] = 0x10;  // 10000, a topic, where the index should be
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"header cut after the signature", Bytes(std::string("FBHF\0\0\0\0\0\0", 10))},
      {"index position beyond the end", index_beyond_end},
      {"index cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 2)},
      {"object at the index position is no index", wrong_index_type},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenBytes(c.bytes), nullptr);
  }
}

// An index of `count` entries; entry `at` points to a valid topic, the others to `others`.
std::vector<std::uint8_t> HandMadeFile(std::uint16_t count, std::uint16_t at, std::int32_t others) {
  std::vector<std::uint8_t> bytes = Bytes("FBHF");
  PutLongint(bytes, 0);
  PutLongint(bytes, 0);  // index position, set below
  // Position 12, right after the header. The topic fills 12 bytes, so the index starts at 24.
  const std::int32_t topic_position = static_cast<std::int32_t>(bytes.size());
  PutWord(bytes, kTopicObjectType);
  PutWord(bytes, 1);
  PutWord(bytes, 3);
  bytes.push_back(0);
  bytes.insert(bytes.end(), {'Y', 'e', 's'});
  PutWord(bytes, 0);
  const auto index_position = static_cast<std::uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<std::uint8_t>(index_position >> (8 * i));
  PutWord(bytes, kIndexObjectType);
  PutWord(bytes, count);
  for (int n = 0; n < count; ++n) PutLongint(bytes, n == at ? topic_position : others);
  return bytes;
}

// An entry of 4 points into the header, where the word is 0 and not 10000. A count of 32769 puts a
// readable topic at 32768, so only the limit on numbers can hide it.
TEST(HelpFileTest, TopicLookupByNumber) {
  struct Case {
    std::uint16_t count, at;
    std::int32_t others;
    std::uint16_t asked;
    bool has_text;
  } cases[] = {
      {1, 0, 0, 0, true},             // topic 0 is an ordinary topic
      {10, 9, 0, 9, true},            // the last entry
      {10, 9, 0, 10, false},          // beyond the index
      {10, 9, 0, 3, false},           // entry 0
      {10, 9, -12, 3, false},         // negative entry
      {10, 9, 5000, 3, false},        // entry beyond the end of the file
      {10, 9, 4, 3, false},           // entry pointing at something that is no topic
      {32769, 32768, 0, 32768, false},  // numbers above 32767 never reach the index
      {32768, 32767, 0, 32767, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    auto file = OpenBytes(HandMadeFile(c.count, c.at, c.others));
    ASSERT_NE(file, nullptr);
    HelpTopic topic = file->GetTopic(c.asked);
    EXPECT_EQ(AllLines(topic, 70), c.has_text ? std::vector<std::string>{"Yes"} : kNoHelpLines);
  }
}

TEST(HelpFileTest, DamagedTopicObjectShowsAsNoHelp) {
  std::vector<std::uint8_t> bytes = HandMadeFile(1, 0, 0);
  // The paragraph claims 60000 bytes of text: more than the file holds.
  bytes[16] = 0x60;
  // Bytes 16 and 17 are the size of the first paragraph, low byte first: 0xEA60 is 60000.
  bytes[17] = 0xEA;
  auto file = OpenBytes(bytes);
  ASSERT_NE(file, nullptr);
  // The open succeeds because topics are read only on request; ReadTopic reports the damage,
  // GetTopic covers it.
  EXPECT_FALSE(file->ReadTopic(0).has_value());
  HelpTopic topic = file->GetTopic(0);
  EXPECT_EQ(AllLines(topic, 70), kNoHelpLines);
}

TEST(HelpFileTest, NoHelpTopicIsOneUnwrappedParagraphOf36Bytes) {
  const HelpTopic topic = HelpTopic::NoHelp();
  ASSERT_EQ(topic.paragraphs().size(), 1u);
  EXPECT_FALSE(topic.paragraphs()[0].wrap);
  EXPECT_EQ(topic.paragraphs()[0].text.size(), 36u);
  EXPECT_EQ(topic.NumCrossRefs(), 0);
}

}  // namespace
}  // namespace kirva::help
