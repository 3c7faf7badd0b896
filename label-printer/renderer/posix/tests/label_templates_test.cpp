// The label template database read with libxml2: the system's own, and small ones in a
// scratch folder written for each case (units, equivalent parts and aliases, what is left
// out, and databases that are missing or damaged).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "label_stock.h"
#include "label_templates.h"
#include "scratch_directory.h"

namespace tarvin::render {
namespace {

// Used by the last test alone, which skips itself where this folder has no paper-sizes.xml.
constexpr const char* kSystemDatabase = "/usr/share/libglabels-3.0/templates";

// One size in millimetres and one in inches. Neither "B9" nor "Other" is listed, which the
// templates below rely on.
constexpr const char* kPaperSizes = R"(<?xml version="1.0"?>
<Glabels-paper-sizes>
  <Paper-size id="A4" _name="A4" width="210mm" height="297mm"/>
  <Paper-size id="US-Letter" _name="US Letter" width="8.5in" height="11in"/>
</Glabels-paper-sizes>
)";

// One template per case. Units mixes cm, pc, mm, in, pt and bare numbers, and its second Layout
// has no dx or dy. Roll carries its own paper size. Broken has an empty height and x0, and
// Disc-Copy points at a template that is itself left out. The damage test cuts this text by
// length, so changes near the top move the place of the cut.
constexpr const char* kTemplates = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Test" part="Letter-20" size="US-Letter" _description="Address Labels">
    <Meta category="label"/>
    <Label-rectangle id="0" width="4in" height="1in" round="0.0625in">
      <Markup-margin size="0.0625in"/>
      <Layout nx="2" ny="10" x0="0.15625in" y0="0.5in" dx="4.1875in" dy="1in"/>
    </Label-rectangle>
    <Alias brand="Other" part="L20"/>
  </Template>
  <Template brand="Test" part="Copy" equiv="Letter-20"/>
  <Template brand="Test" part="Units" size="A4" _description="Every unit">
    <Label-rectangle id="0" width="10cm" height="6pc" round="0">
      <Markup-margin size="2mm"/>
      <Layout nx="1" ny="2" x0="5mm" y0="36" dx="0" dy="2in"/>
      <Layout nx="1" ny="1" x0="110mm" y0="36pt"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="Roll" size="Other" width="82pt" height="255pt">
    <Label-rectangle id="0" width="82pt" height="255pt" round="4pt">
      <Markup-rect x1="4.25pt" y1="8.5pt" w="73.5pt" h="238pt" r="0"/>
      <Layout nx="1" ny="1" x0="0" y0="0" dx="0" dy="0"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="Disc" size="A4">
    <Label-cd id="0" radius="58.5mm" hole="18mm">
      <Layout nx="1" ny="2" x0="46mm" y0="20mm" dx="0" dy="140mm"/>
    </Label-cd>
  </Template>
  <Template brand="Test" part="Disc-Copy" equiv="Disc"/>
  <Template brand="Test" part="Broken" size="A4">
    <Label-rectangle id="0" width="70mm" height="" round="0">
      <Layout nx="3" ny="8" x0="" y0="12" dx="198" dy="102"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="Nowhere" size="B9">
    <Label-rectangle id="0" width="70mm" height="36mm" round="0">
      <Layout nx="3" ny="8" x0="0" y0="12" dx="198" dy="102"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";

class LabelTemplates : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so nothing is written or read under an
  // empty path.
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  // Reads whatever the test has put in the scratch folder so far, so the files written before the
  // call decide the case.
  bool read(std::vector<LabelStock>& stocks, std::string& error) {
    return readLabelStocks(scratch_.path(), stocks, error);
  }

  // GoogleTest builds a new fixture for each test, so no test sees the database files of another.
  dostest::ScratchDirectory scratch_{"label-templates"};
};

// Reads the whole sample database once, then checks the list of names, the conversion to points,
// the copies and the roll in turn.
TEST_F(LabelTemplates, ReadsEveryUnitLayoutEquivalentAndAlias) {
  ASSERT_TRUE(dostest::writeFile(scratch_ / "paper-sizes.xml", kPaperSizes));
  ASSERT_TRUE(dostest::writeFile(scratch_ / "test-templates.xml", kTemplates));
  std::vector<LabelStock> stocks;
  std::string error;
  ASSERT_TRUE(read(stocks, error)) << error;
  std::vector<std::string> names;
  // The order is part of the check: templates with their own cells come first as they stand in the
  // file, then the alias, then the equivalent part, though Copy is written before Units.
  for (const LabelStock& stock : stocks)
    names.push_back(stockName(stock));
  // The disc, the broken template and the one on an unknown paper are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"Test Letter-20", "Test Units", "Test Roll",
                                             "Other L20", "Test Copy"}));

  // The lookup ignores case and takes a blank for the hyphen, so this finds "Test Letter-20".
  const LabelStock* letter = findStock(stocks, "test letter 20");
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(letter->paper, "US-Letter");
  // Lengths come out in points, 72 to the inch: 8.5in is 612 and 11in is 792.
  EXPECT_DOUBLE_EQ(letter->paperWidth, 612);
  EXPECT_DOUBLE_EQ(letter->paperHeight, 792);
  EXPECT_DOUBLE_EQ(letter->cellWidth, 288);
  EXPECT_DOUBLE_EQ(letter->cellHeight, 72);
  EXPECT_DOUBLE_EQ(letter->markupMargin, 4.5);
  EXPECT_EQ(letter->description, "Address Labels");
  ASSERT_EQ(letter->layouts.size(), 1u);
  const CellLayout& grid = letter->layouts[0];
  EXPECT_EQ(grid.across, 2);
  EXPECT_EQ(grid.down, 10);
  // 0.15625 x 72 = 11.25. The step below is 4.1875 x 72 = 301.5, from left edge to left edge,
  // which leaves 13.5 points between cells 288 wide.
  EXPECT_DOUBLE_EQ(grid.left, 11.25);
  EXPECT_DOUBLE_EQ(grid.top, 36);
  EXPECT_DOUBLE_EQ(grid.stepAcross, 301.5);
  EXPECT_DOUBLE_EQ(grid.stepDown, 72);

  // Copy names only its equivalent and the alias only a brand and part, so cell size, layouts and
  // description must all come from Letter-20.
  for (const char* same : {"Test Copy", "Other L20"}) {
    const LabelStock* copy = findStock(stocks, same);
    ASSERT_NE(copy, nullptr) << same;
    EXPECT_DOUBLE_EQ(copy->cellWidth, 288);
    EXPECT_EQ(copy->layouts.size(), 1u);
    EXPECT_EQ(copy->description, "Address Labels");
  }

  const LabelStock* units = findStock(stocks, "Test Units");
  ASSERT_NE(units, nullptr);
  // Metric sizes are compared with a tolerance because dividing by 25.4 is not exact in binary:
  // 210mm is about 595.28 points.
  EXPECT_NEAR(units->paperWidth, 210 * 72 / 25.4, 1e-9);
  EXPECT_NEAR(units->cellWidth, 100 * 72 / 25.4, 1e-9);
  // A pica is 12 points, so 6pc is 72.
  EXPECT_DOUBLE_EQ(units->cellHeight, 72);
  EXPECT_NEAR(units->markupMargin, 2 * 72 / 25.4, 1e-9);
  // Both Layout elements are kept, in file order. They are two grids on the same sheet.
  ASSERT_EQ(units->layouts.size(), 2u);
  EXPECT_NEAR(units->layouts[0].left, 5 * 72 / 25.4, 1e-9);
  EXPECT_DOUBLE_EQ(units->layouts[0].stepDown, 144);
  // A missing dx reads as 0, which does no harm in a grid one cell across.
  EXPECT_DOUBLE_EQ(units->layouts[1].stepAcross, 0);

  const LabelStock* roll = findStock(stocks, "Test Roll");
  ASSERT_NE(roll, nullptr);
  // "Other" has no entry among the paper sizes, so the template's own width and height give the
  // page.
  EXPECT_EQ(roll->paper, "Other");
  EXPECT_DOUBLE_EQ(roll->paperWidth, 82);
  EXPECT_DOUBLE_EQ(roll->paperHeight, 255);
  // A Markup-rect is not a margin, so the stock keeps 0.
  EXPECT_DOUBLE_EQ(roll->markupMargin, 0);
}

// The steps build on each other: no folder, an empty folder, templates without paper sizes, then a
// damaged file beside good ones. Each adds to what the one before left in the scratch folder, so
// their order matters.
TEST_F(LabelTemplates, AMissingOrDamagedDatabaseIsToldWhereAndWhy) {
  std::vector<LabelStock> stocks;
  std::string error;
  const std::string missing = scratch_ / "missing";
  EXPECT_FALSE(readLabelStocks(missing, stocks, error));
  EXPECT_EQ(error, "cannot read label templates in " + missing + ": No such file or directory");

  EXPECT_FALSE(read(stocks, error));
  EXPECT_EQ(error, "no label templates in " + scratch_.path() + " (files named *-templates.xml)");

  ASSERT_TRUE(dostest::writeFile(scratch_ / "test-templates.xml", kTemplates));
  EXPECT_FALSE(read(stocks, error));
  EXPECT_TRUE(error.starts_with("cannot read label templates: " + (scratch_ / "paper-sizes.xml")))
      << error;

  // With the paper sizes in place and test-templates.xml whole, only the cut file can make the
  // next read fail.
  ASSERT_TRUE(dostest::writeFile(scratch_ / "paper-sizes.xml", kPaperSizes));
  // 300 characters end inside the first template's Layout element, so the XML is not well formed.
  const std::string cut = std::string(kTemplates).substr(0, 300);
  ASSERT_TRUE(dostest::writeFile(scratch_ / "cut-templates.xml", cut));
  EXPECT_FALSE(read(stocks, error));
  // libxml2's reason, at the line it gave up on.
  EXPECT_TRUE(
      error.starts_with("cannot read label templates: " + (scratch_ / "cut-templates.xml") + ":"))
      << error;
  // One damaged file fails the whole read: not even the stocks of the good file are handed over.
  EXPECT_TRUE(stocks.empty());
}

// Runs without the fixture, since it only reads the installed database and needs no scratch
// folder.
TEST(SystemLabelTemplates, HoldTheStockPeopleBuy) {
  if (!std::filesystem::exists(std::string(kSystemDatabase) + "/paper-sizes.xml"))
    GTEST_SKIP() << "no label template database at " << kSystemDatabase;
  std::vector<LabelStock> stocks;
  std::string error;
  ASSERT_TRUE(readLabelStocks(kSystemDatabase, stocks, error)) << error;
  const LabelStock* avery = findStock(stocks, "Avery 5161");
  ASSERT_NE(avery, nullptr);
  EXPECT_EQ(avery->paper, "US-Letter");
  EXPECT_DOUBLE_EQ(avery->cellWidth, 288);
  EXPECT_DOUBLE_EQ(avery->cellHeight, 72);
  // Again found in another case than the usual "Brother DK-1201".
  const LabelStock* brother = findStock(stocks, "brother dk-1201");
  ASSERT_NE(brother, nullptr);
  EXPECT_DOUBLE_EQ(brother->paperWidth, 82);
  EXPECT_DOUBLE_EQ(brother->paperHeight, 255);
  for (const char* name : {"Avery 7162", "Rayfilm 8038", "Dymo 99010"})
    EXPECT_NE(findStock(stocks, name), nullptr) << name;
}

}  // namespace
}  // namespace tarvin::render
