#include "tools/accessories/notepad_encoding.h"

#include <gtest/gtest.h>

namespace accessories {
namespace {

// Each kind of file: what the editor shows, and that the bytes come back as they were.
TEST(NotepadEncodingTest, EachKindOfFileComesBackAsItWas) {
  struct Case {
    const char* what;
    std::string bytes;
    FileEncoding encoding;
    std::string text;  // code page 437
  };
  const Case cases[] = {
      {"ASCII", "plain\r\ntext\t~\x7F", FileEncoding::kBytes, "plain\r\ntext\t~\x7F"},
      {"empty", "", FileEncoding::kBytes, ""},
      {"UTF-8 within code page 437", "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9 \xE2\x96\x91 \xCE\xB1\xC2\xA0\n",
       FileEncoding::kUtf8, "Gr\x81\xE1" "e \x82 \xB0 \xE0\xFF\n"},
      {"UTF-8 beyond code page 437 (the euro sign)", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", FileEncoding::kBytes,
       "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
      {"UTF-8 of a control glyph (a smiley)", "\xE2\x98\xBA \xC3\xA9", FileEncoding::kBytes, "\xE2\x98\xBA \xC3\xA9"},
      {"code page 437 that is no UTF-8", "Gr\x81\xE1" "e \x82", FileEncoding::kBytes, "Gr\x81\xE1" "e \x82"},
      {"a sequence cut off at the end", "caf\xC3", FileEncoding::kBytes, "caf\xC3"},
      {"an overlong form", "\xC0\xA9 \xE0\x83\xA9", FileEncoding::kBytes, "\xC0\xA9 \xE0\x83\xA9"},
      {"a byte order mark", "\xEF\xBB\xBFtext \xC3\xA9", FileEncoding::kBytes, "\xEF\xBB\xBFtext \xC3\xA9"},
  };
  for (const Case& c : cases) {
    const DecodedText decoded = DecodeFileText(c.bytes);
    EXPECT_EQ(decoded.encoding, c.encoding) << c.what;
    EXPECT_EQ(decoded.text, c.text) << c.what;
    EXPECT_EQ(EncodeFileText(decoded.text, decoded.encoding), c.bytes) << c.what;
  }
}

// What is typed takes the form of the file: UTF-8 in a UTF-8 file, code page 437 elsewhere.
TEST(NotepadEncodingTest, TypedLettersTakeTheFormOfTheFile) {
  EXPECT_EQ(EncodeFileText("caf\x82 \x9B\r\n", FileEncoding::kUtf8), "caf\xC3\xA9 \xC2\xA2\r\n");
  EXPECT_EQ(EncodeFileText("caf\x82", FileEncoding::kBytes), "caf\x82");
  // Every byte from 128 up has a UTF-8 form that decodes to it again.
  std::string all;
  for (int b = 128; b < 256; ++b) all.push_back(static_cast<char>(b));
  const DecodedText back = DecodeFileText(EncodeFileText(all, FileEncoding::kUtf8));
  EXPECT_EQ(back.encoding, FileEncoding::kUtf8);
  EXPECT_EQ(back.text, all);
}

}  // namespace
}  // namespace accessories
