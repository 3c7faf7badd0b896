// Collecting characters into runs and forms into pages: which characters share a run, what
// blank forms become, and the limits.
#include <gtest/gtest.h>

#include "page_builder.h"

namespace tarvin::render {
namespace {

constexpr int32_t kInch = kUnitsPerInch;

CharacterCell cellAt(int32_t x, int32_t top = 0, uint16_t style = 0) {
  return CharacterCell{
      .x = x, .top = top, .width = 100, .advance = 120, .height = 270, .style = style};
}

TEST(PageBuilder, CharactersSideBySideInOneStyleShareARun) {
  PageBuilder builder(RenderLimits{}, kInch);
  struct Step {
    uint8_t character;
    CharacterCell cell;
  };
  const Step steps[] = {
      {'A', cellAt(0)},
      {'B', cellAt(120)},                       // next to A: same run
      {'C', cellAt(360)},                       // a gap: a new run
      {'D', cellAt(480, 0, StyleEmphasized)},   // another style: a new run
      {'E', cellAt(600, 0, StyleEmphasized)},   //
      {'F', cellAt(600, 10, StyleEmphasized)},  // another line: a new run
      {'G', cellAt(0)},                         // over A: a new run
  };
  for (const Step& step : steps)
    ASSERT_TRUE(builder.add(step.character, step.cell));
  ASSERT_EQ(builder.pages().size(), 1u);
  const Page& page = builder.pages()[0];
  std::vector<std::string> runs;
  for (const GlyphRun& run : page.runs)
    runs.emplace_back(page.textOf(run));
  EXPECT_EQ(runs, (std::vector<std::string>{"AB", "C", "DE", "F", "G"}));
  EXPECT_EQ(page.runs[2].x, 480);
  EXPECT_EQ(page.runs[2].style, StyleEmphasized);
  EXPECT_EQ(page.text, "ABCDEFG");
}

TEST(PageBuilder, BlankFormsBecomePagesOfTheirOwnLengthOnlyBeforeAPrintedOne) {
  PageBuilder builder(RenderLimits{}, kInch);
  builder.add('A', cellAt(0));
  builder.endForm(kInch);
  builder.endForm(2 * kInch);
  builder.endForm(2 * kInch);
  builder.endForm(3 * kInch);
  EXPECT_EQ(builder.pages().size(), 1u);
  EXPECT_FALSE(builder.lastPageOpen());
  builder.setLength(4 * kInch);
  builder.add('B', cellAt(0));
  EXPECT_TRUE(builder.lastPageOpen());
  std::vector<int32_t> lengths;
  for (const Page& page : builder.pages())
    lengths.push_back(page.length / kInch);
  EXPECT_EQ(lengths, (std::vector<int32_t>{1, 2, 2, 3, 4}));
  // The open page follows the form length until it ends.
  builder.setLength(5 * kInch);
  EXPECT_EQ(builder.pages().back().length, 5 * kInch);
  builder.endForm(6 * kInch);
  builder.setLength(7 * kInch);
  EXPECT_EQ(builder.pages().back().length, 6 * kInch);
}

TEST(PageBuilder, LimitsCountBlankFormsAndCharacters) {
  PageBuilder pages(RenderLimits{.maxPages = 3, .maxCharacters = 100}, kInch);
  pages.endForm(kInch);
  pages.endForm(kInch);
  EXPECT_TRUE(pages.add('A', cellAt(0)));  // the third page
  pages.endForm(kInch);
  EXPECT_FALSE(pages.add('B', cellAt(0)));
  EXPECT_EQ(pages.error(), "more than 3 pages");
  EXPECT_EQ(pages.pages().size(), 3u);

  PageBuilder characters(RenderLimits{.maxPages = 3, .maxCharacters = 2}, kInch);
  EXPECT_TRUE(characters.add('A', cellAt(0)));
  EXPECT_TRUE(characters.add('B', cellAt(120)));
  EXPECT_FALSE(characters.add('C', cellAt(240)));
  EXPECT_EQ(characters.error(), "more than 2 characters to print");
  EXPECT_FALSE(characters.add('D', cellAt(360)));
  EXPECT_EQ(characters.pages()[0].text, "AB");
}

}  // namespace
}  // namespace tarvin::render
