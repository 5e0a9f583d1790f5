// Random and damaged inputs for the help file reader and the help compiler: whatever the bytes,
// reading, wrapping and locating cross references stay inside their buffers and keep their
// promises (lines of at most 255 characters, references on existing lines).
#include <gtest/gtest.h>

#include <random>

#include "tools/help/help_compiler.h"
#include "tools/help/help_test_files.h"
#include "tools/help/help_wrap.h"

namespace kirva::help {
namespace {

using testing::OpenBytes;

// Gives a well-formed file of one to six topics with numbers from 0 to 11; a number drawn twice
// keeps the later topic.
std::vector<std::uint8_t> RandomHelpFile(std::mt19937& rng) {
  static const char* kPieces[] = {"word ", "longerwordthanmost ", "\r", " ", "x", "\xB0\xDF", "  "};
  HelpFileWriter writer;
  const int topics = std::uniform_int_distribution<int>(1, 6)(rng);
  for (int t = 0; t < topics; ++t) {
    std::vector<HelpParagraph> paragraphs;
    // The sum reaches at most 5 x (60 x 19 + 399) = 7695, so it fits 16 bits.
    std::int16_t text_size = 0;
    const int count = std::uniform_int_distribution<int>(0, 5)(rng);
    for (int p = 0; p < count; ++p) {
      HelpParagraph paragraph{rng() % 2 == 0, {}};
      const int pieces = std::uniform_int_distribution<int>(0, 60)(rng);
      for (int i = 0; i < pieces; ++i) paragraph.text += kPieces[rng() % 7];
      // Up to 399 characters without a space: such a run has to be cut to keep lines within 255.
      if (rng() % 5 == 0) paragraph.text += std::string(rng() % 400, 'y');
      text_size = static_cast<std::int16_t>(text_size + paragraph.text.size());
      paragraphs.push_back(std::move(paragraph));
    }
    std::vector<HelpCrossRef> refs;
    const int ref_count = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int r = 0; r < ref_count; ++r) {
      // Offsets run from 1 to ten past the end of the text, so some references point behind it.
      refs.push_back({static_cast<std::uint16_t>(rng() % 10),
                      static_cast<std::int16_t>(1 + rng() % (text_size + 10)),
                      static_cast<std::uint8_t>(rng() % 30)});
    }
    std::string error;
    writer.Add(static_cast<std::uint16_t>(rng() % 12), paragraphs, refs, &error);
  }
  return writer.Build();
}

// One draw in four leaves the bytes whole, so undamaged files are exercised as well.
void Damage(std::vector<std::uint8_t>& bytes, std::mt19937& rng) {
  switch (rng() % 4) {
    case 0:  // flip a few bytes
      // The bound is drawn again on each pass, which gives one to eight writes.
      for (int i = 0; i < 1 + static_cast<int>(rng() % 8) && !bytes.empty(); ++i) {
        bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
      }
      break;
    case 1:  // cut the end
      // The + 1 lets both zero and the full length come up.
      bytes.resize(rng() % (bytes.size() + 1));
      break;
    case 2: {  // put it behind an executable image or a block with a random head
      std::vector<std::uint8_t> head = {rng() % 2 ? std::uint8_t{'M'} : std::uint8_t{'F'},
                                        rng() % 2 ? std::uint8_t{'Z'} : std::uint8_t{'B'}};
      // Two mark bytes and these six fill one 8-byte probe.
      for (int i = 0; i < 6; ++i) head.push_back(static_cast<std::uint8_t>(rng() % 4));
      bytes.insert(bytes.begin(), head.begin(), head.end());
      break;
    }
    default:
      break;
  }
}

// A failed ASSERT leaves only this function; the rounds of the calling test go on.
void Exercise(HelpFile& file, std::mt19937& rng) {
  // The first four lie in the range RandomHelpFile uses; 32767 is the highest valid number and
  // 32768 the first that never reaches the index.
  std::vector<std::uint16_t> numbers = {0, 1, 5, 11, 32767, 32768, 65535};
  numbers.push_back(static_cast<std::uint16_t>(rng()));
  for (std::uint16_t n : numbers) {
    HelpTopic topic = file.GetTopic(n);
    for (int width : {1, 1 + static_cast<int>(rng() % 100), 78}) {
      topic.SetWidth(width);
      const int lines = topic.NumLines();
      for (int i = 1; i <= lines + 1; ++i) {
        const std::string line = topic.GetLine(i);
        ASSERT_LE(static_cast<int>(line.size()), kMaxLineLength);
      }
      ASSERT_EQ(topic.GetLine(lines + 1), "");
      // Jumps back after the ascending reads, so that references are also located after a read of
      // an arbitrary line.
      topic.GetLine(1 + static_cast<int>(rng() % (lines + 1)));
      for (int r = 1; r <= topic.NumCrossRefs(); ++r) {
        const CrossRefPlace place = topic.GetCrossRef(r);
        ASSERT_GE(place.line, 1);
        // With a reference present this asks for at least one line, even from a topic without
        // paragraphs.
        ASSERT_LE(place.line, lines);
        ASSERT_GE(place.column, 0);
        // The column may equal the line's length, the place just behind its last character.
        ASSERT_LE(place.column, static_cast<int>(topic.GetLine(place.line).size()));
      }
    }
  }
}

TEST(HelpFuzzTest, DamagedHelpFilesAreReadSafely) {
  // One generator with a fixed seed runs through all rounds, so repeating a failing round means
  // running those before it too.
  std::mt19937 rng(20261222);
  for (int round = 0; round < 1500; ++round) {
    std::vector<std::uint8_t> bytes = RandomHelpFile(rng);
    Damage(bytes, rng);
    auto file = OpenBytes(bytes);
    // Null is a valid result here, since the damage may hit the header or the index.
    if (file) Exercise(*file, rng);
  }
}

TEST(HelpFuzzTest, RandomBytesBehindASignatureAreReadSafely) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 1500; ++round) {
    // The index position is 12, so the random bytes begin where the index object should.
    std::vector<std::uint8_t> bytes = {'F', 'B', 'H', 'F', 0, 0, 0, 0, 12, 0, 0, 0};
    const int size = static_cast<int>(rng() % 300);
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(rng() % 8 == 0 ? rng() % 3 : rng()));
    // Often a real index object at 12 so that topics get read from random positions.
    if (rng() % 2 == 0 && bytes.size() >= 20) {
      bytes[12] = 0x11;
      bytes[13] = 0x27;  // 10001
      // At most three entries. A file of 20 bytes has room for only one, so a larger count can
      // still fail the open.
      bytes[14] = static_cast<std::uint8_t>(rng() % 4);
      bytes[15] = 0;
    }
    auto file = OpenBytes(bytes);
    if (file) Exercise(*file, rng);
  }
}

TEST(HelpFuzzTest, RandomSourcesCompileOrGiveErrors) {
  static const char* kPieces[] = {".topic ", "1 ", "a ", "b", "{", "}", ":", "|", "\n", "\n\n", "word ",
                                  "{x:a}", "{{", "}}", "0", "\xC3\xA9", "\t", "#", "40000 "};
  std::mt19937 rng(77);
  for (int round = 0; round < 1500; ++round) {
    std::string source;
    const int pieces = static_cast<int>(rng() % 80);
    // 19 is the number of pieces; one added to the table also needs this number raised.
    for (int i = 0; i < pieces; ++i) source += kPieces[rng() % 19];
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> errors;
    // Undamaged compiler output has to open, so null is a failure here.
    if (BuildHelpFile(source, "fuzz.txt", &bytes, &errors)) {
      auto file = OpenBytes(bytes);
      ASSERT_NE(file, nullptr);
      Exercise(*file, rng);
    } else {
      ASSERT_FALSE(errors.empty());
      // rfind limited to position 0 is a prefix test: each error must start with the source name.
      for (const std::string& e : errors) ASSERT_EQ(e.rfind("fuzz.txt:", 0), 0u) << e;
    }
  }
}

}  // namespace
}  // namespace kirva::help
