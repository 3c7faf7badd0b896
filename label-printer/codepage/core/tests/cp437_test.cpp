// Code page 437 and Unicode, both ways, and host text (UTF-8) in the code page.
#include "cp437.h"

#include <gtest/gtest.h>

namespace tarvin {
namespace {

TEST(TarvinCodePage, GlyphsBothWays) {
  struct Case {
    uint8_t character;
    char32_t glyph;
    int back;  // the character unicodeToCp437 gives for the glyph
  };
  const Case cases[] = {
      {0, U' ', 32},    {1, U'☺', -1},    {24, U'↑', -1},   {65, U'A', 65},        {127, U'⌂', 127},
      {128, U'Ç', 128}, {205, U'═', 205}, {225, U'ß', 225}, {255, U'\u00A0', 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.character});
    EXPECT_EQ(cp437ToUnicode(c.character), c.glyph);
    EXPECT_EQ(unicodeToCp437(c.glyph), c.back);
  }
  EXPECT_EQ(unicodeToCp437(U'日'), -1);
}

TEST(TarvinHostText, BecomesCodePage437) {
  EXPECT_EQ(hostTextToCp437("plain/path.img"), "plain/path.img");
  EXPECT_EQ(hostTextToCp437("Gr\xC3\xBC\xC3\x9F"
                            "e"),
            "Gr\x81\xE1"
            "e");                                       // ü and ß
  EXPECT_EQ(hostTextToCp437("\xE2\x94\x80"), "\xC4");   // a line character
  EXPECT_EQ(hostTextToCp437("\xE6\x97\xA5"), "?");      // not in the code page
  EXPECT_EQ(hostTextToCp437("a\xC3"), "a?");            // cut short
  EXPECT_EQ(hostTextToCp437("\xFF\x80z"), "??z");       // no UTF-8
  EXPECT_EQ(hostTextToCp437("tab\there"), "tab?here");  // control character
}

}  // namespace
}  // namespace tarvin
