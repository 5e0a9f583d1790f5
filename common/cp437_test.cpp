/*
 * Pins the code page 437 conversions and both upper-case rules with literal tables, then runs over
 * the byte values 0 to 255. The tables fix known characters; the sweeps find a byte that is lost
 * or shared on the way back. The country map is compared with UpperCaseChar, so its absolute
 * values rest on the ConverterRule table.
 */
#include "common/cp437.h"

#include <gtest/gtest.h>

#include "common/country_case_map.h"
#include "common/upper_case.h"

namespace kirva {
namespace {

TEST(Cp437, KnownCharacters) {
  struct Case {
    uint8_t byte;
    char32_t unicode;
  };
  const Case cases[] = {{'A', U'A'},     {128, U'Ç'},   {129, U'ü'},    {154, U'Ü'},    {158, U'₧'},
                        {176, U'░'},     {178, U'▓'},   {196, U'─'},    {205, U'═'},    {219, U'█'},
                        {223, U'▀'},     {225, U'ß'},   {227, U'π'},    {250, U'·'},    {254, U'■'},
                        {255, 0x00A0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << int(c.byte);
    // The result is an optional, so a missing value fails here just as a wrong byte does.
    EXPECT_EQ(UnicodeToCp437(c.unicode), c.byte) << int(c.byte);
  }
  EXPECT_EQ(Cp437ToUnicode(13), U'\r');
  EXPECT_EQ(Cp437GlyphToUnicode(13), U'♪');
  EXPECT_EQ(Cp437GlyphToUnicode(1), U'☺');
  EXPECT_EQ(Cp437GlyphToUnicode(127), U'⌂');
  EXPECT_EQ(Cp437GlyphToUnicode(0), U' ');
  EXPECT_EQ(UnicodeToCp437(U'☺'), 1);
  EXPECT_FALSE(UnicodeToCp437(U'€'));
}

TEST(Cp437, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(uint8_t(b))), b);
    // Byte 0 is left out because its glyph is a blank, and a blank maps back to 32.
    if (b != 0) {
      EXPECT_EQ(UnicodeToCp437(Cp437GlyphToUnicode(uint8_t(b))), b);
    }
  }
  // The text starts with a zero byte, so this also proves that whole texts go by length and do not
  // stop at zero.
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  EXPECT_EQ(Utf8ToCp437Exact(Cp437ToUtf8(all)), all);
}

TEST(Cp437, Utf8Texts) {
  EXPECT_EQ(Cp437ToUtf8("K\x81hn"), "Kühn");
  EXPECT_EQ(Utf8ToCp437("Kühn €"), "K\x81hn ?");
  EXPECT_EQ(Utf8ToCp437("a\xC3"), "a?");  // broken sequence
  EXPECT_FALSE(Utf8ToCp437Exact("x€"));
  // 0xFF cannot occur in UTF-8 at all, unlike the cut-off sequence above.
  EXPECT_FALSE(Utf8ToCp437Exact("\xFF"));
}

TEST(UpperCase, ConverterRule) {
  struct Case {
    uint8_t in, out;
  };
  const Case cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'0', '0'}, {'{', '{'}, {128, 128}, {129, 154},
                        {130, 144}, {131, 65},  {132, 142}, {133, 65},  {134, 143}, {135, 128}, {136, 69},
                        {137, 69},  {138, 69},  {139, 73},  {140, 73},  {141, 73},  {142, 142}, {144, 144},
                        {145, 146}, {146, 146}, {147, 79},  {148, 153}, {149, 79},  {150, 85},  {151, 85},
                        {152, 89},  {153, 153}, {155, 155}, {160, 65},  {161, 73},  {162, 79},  {163, 85},
                        {164, 165}, {165, 165}, {166, 65},  {167, 79},  {168, 168}, {225, 225}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(UpperCaseChar(c.in), c.out) << int(c.in);
  EXPECT_EQ(UpperCase("m\x81ller"), "M\x9aLLER");
}

TEST(UpperCase, CountryMapEndsAt165) {
  for (int c = 0; c < 256; ++c) {
    // UpperCaseChar turns 166 into 65 and 167 into 79; the country map leaves both alone.
    const uint8_t expected = (c == 166 || c == 167) ? uint8_t(c) : UpperCaseChar(uint8_t(c));
    EXPECT_EQ(CountryUpperCase(uint8_t(c)), expected) << c;
  }
  EXPECT_EQ(CountryUpperCase(std::string_view("se\x84n\xa6")), "SE\x8eN\xa6");
}

}  // namespace
}  // namespace kirva
