/*
 * Pins the byte layout, the bounds checks and the sticky failure state of the field functions,
 * then does the same for the length-prefixed text helpers. Most cases write into a small buffer
 * with known contents and check both the returned values and the bytes that had to stay unchanged.
 */
#include "common/byte_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "common/length_text.h"

namespace kirva {
namespace {

TEST(ByteFields, LittleEndianLayout) {
  std::vector<uint8_t> b(24, 0);
  EXPECT_TRUE(WriteU16(b, 0, 0x1234));
  EXPECT_TRUE(WriteI16(b, 2, -2));
  EXPECT_TRUE(WriteU32(b, 4, 0xA1B2C3D4));
  EXPECT_TRUE(WriteI32(b, 8, -1));
  EXPECT_TRUE(WriteDouble(b, 12, 1.0));
  EXPECT_TRUE(WriteU8(b, 20, 0xEE));
  // The double 1.0 has the bits 0x3FF0000000000000, so stored low byte first it is six zeros
  // followed by F0 3F.
  const std::vector<uint8_t> expected = {0x34, 0x12, 0xFE, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0,    0,    0,    0,    0,    0,    0xF0, 0x3F, 0xEE, 0,    0,    0};
  EXPECT_EQ(b, expected);
  EXPECT_EQ(ReadU16(b, 0), 0x1234);
  EXPECT_EQ(ReadI16(b, 2), -2);
  EXPECT_EQ(ReadU32(b, 4), 0xA1B2C3D4u);
  EXPECT_EQ(ReadI32(b, 8), -1);
  EXPECT_EQ(ReadDouble(b, 12), 1.0);
  EXPECT_EQ(ReadU8(b, 20), 0xEE);
  EXPECT_EQ(ReadI32(b, 4), int32_t(0xA1B2C3D4));
}

TEST(ByteFields, OutOfBoundsIsRefused) {
  std::vector<uint8_t> b(8, 0xAA);
  // Adding a field size to this value would wrap around to a small number (huge + 2 is 1), so
  // these cases fail if the range check is ever written as offset + count <= size.
  const size_t huge = std::numeric_limits<size_t>::max();
  EXPECT_FALSE(ReadU32(b, 5));
  EXPECT_FALSE(ReadDouble(b, 1));
  EXPECT_FALSE(ReadU8(b, 8));
  EXPECT_FALSE(ReadU16(b, huge));
  EXPECT_FALSE(ReadRaw(b, 4, huge));
  EXPECT_TRUE(ReadU32(b, 4));
  EXPECT_FALSE(WriteU32(b, 5, 0));
  EXPECT_FALSE(WriteU16(b, huge, 0));
  EXPECT_FALSE(WriteRaw(b, 6, "abc"));
  EXPECT_EQ(b, std::vector<uint8_t>(8, 0xAA));  // nothing written
}

TEST(ByteFields, SequentialReaderAndWriter) {
  std::vector<uint8_t> b(16, 0);
  ByteWriter w(b);
  w.U8(3);
  w.ShortText("KIR");
  w.I32(-5);
  w.U16(7);
  EXPECT_TRUE(w.ok());
  // 1 for the byte, 1 + 3 for the text with its length, 4 and 2 for the integers: 11. That leaves
  // 5 of 16 bytes, one too few for the six below.
  EXPECT_EQ(w.position(), 11u);
  w.Raw(std::string(6, 'x'));  // does not fit: nothing written, writer stays failed
  EXPECT_FALSE(w.ok());
  w.U8(1);
  // The single byte would have fitted at 11; it is skipped only because the writer had already
  // failed.
  EXPECT_EQ(b[11], 0);

  ByteReader r(b);
  EXPECT_EQ(r.U8(), 3);
  EXPECT_EQ(r.ShortText(), "KIR");
  EXPECT_EQ(r.I32(), -5);
  EXPECT_EQ(r.U16(), 7);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 5u);
  r.Seek(15);
  EXPECT_EQ(r.ShortText(), "");  // length 0 at the last byte
  EXPECT_TRUE(r.ok());
  // The empty text used up the last byte, so the position is now 16 and nothing is left for four
  // bytes.
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_FALSE(r.ok());
  r.Seek(0);  // a failed reader stays failed
  EXPECT_EQ(r.U8(), 0);
}

TEST(ByteFields, ShortTextLengthIsChecked) {
  // The length byte promises 200 bytes but only two follow.
  std::vector<uint8_t> b = {200, 'a', 'b'};
  ByteReader r(b);
  EXPECT_EQ(r.ShortText(), "");
  EXPECT_FALSE(r.ok());
}

TEST(LengthText, ReadAndWrite) {
  std::vector<uint8_t> b(12, 0x55);
  // A field of 5 takes six bytes, 1 to 6: the length and then the text.
  EXPECT_TRUE(WriteLengthText(b, 1, 5, "ABCDEFG"));  // cut to 5
  EXPECT_EQ(b[1], 5);
  EXPECT_EQ(std::memcmp(&b[2], "ABCDE", 5), 0);
  EXPECT_EQ(b[7], 0x55);  // the byte after the field is untouched
  EXPECT_EQ(ReadLengthText(b, 1, 5), "ABCDE");
  EXPECT_TRUE(WriteLengthText(b, 1, 5, "XY"));
  EXPECT_EQ(ReadLengthText(b, 1, 5), "XY");
  EXPECT_EQ(b[4], 'C');  // bytes after the text stay as they were
  b[1] = 200;            // a length byte larger than the field
  // The length is limited to the field's 5, so the leftover CDE of the earlier text shows up
  // behind XY.
  EXPECT_EQ(ReadLengthText(b, 1, 5), "XYCDE");
  EXPECT_FALSE(ReadLengthText(b, 7, 5));  // 6 bytes do not fit at 7
  EXPECT_FALSE(WriteLengthText(b, 7, 5, "A"));
  EXPECT_FALSE(WriteLengthText(b, 0, 256, "A"));
  EXPECT_EQ(CutText("membership", 6), "member");
  // The limit of 400 does not apply in full, as a length byte cannot count past 255.
  EXPECT_EQ(CutText(std::string(300, 'a'), 400).size(), 255u);
}

}  // namespace
}  // namespace kirva
