// Labels placed on label stock: the cells' order, the start cell, the fit and the roll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label_sheet.h"
#include "label_stock.h"
#include "label_stocks.h"

namespace tarvin::render {
namespace {

constexpr LabelSize kLabel{252, 72};  // 3.5 x 1 in

std::vector<LabelSize> labels(size_t count, LabelSize size = kLabel) {
  return std::vector<LabelSize>(count, size);
}

TEST(LabelSheet, CellsRunLeftToRightThenTopToBottomAcrossLayouts) {
  const auto cells = cellsInOrder(avery5161());
  ASSERT_EQ(cells.size(), 20u);
  EXPECT_DOUBLE_EQ(cells[1].left, 11.25 + 301.5);
  EXPECT_DOUBLE_EQ(cells[1].top, 36);
  EXPECT_DOUBLE_EQ(cells[2].left, 11.25);
  EXPECT_DOUBLE_EQ(cells[2].top, 108);
  EXPECT_DOUBLE_EQ(cells[19].top, 36 + 9 * 72);

  // Two columns written as two layouts still fill row by row.
  LabelStock columns = avery5161();
  columns.layouts = {{.across = 1, .down = 2, .left = 300, .top = 10, .stepDown = 100},
                     {.across = 1, .down = 2, .left = 20, .top = 10, .stepDown = 100}};
  const auto byRow = cellsInOrder(columns);
  ASSERT_EQ(byRow.size(), 4u);
  const double expected[][2] = {{20, 10}, {300, 10}, {20, 110}, {300, 110}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(byRow[i].left, expected[i][0]) << i;
    EXPECT_DOUBLE_EQ(byRow[i].top, expected[i][1]) << i;
  }
}

TEST(LabelSheet, LabelsFillCellsFromTheStartAndGoOnToTheNextSheet) {
  const SheetPlan plan = planSheets(avery5161(), labels(20), 3, false);
  ASSERT_EQ(plan.error, "");
  ASSERT_EQ(plan.labels.size(), 20u);
  EXPECT_EQ(plan.sheets, 2u);
  struct Expected {
    size_t label, sheet;
    double x, y;
  };
  // At the markup margin from the cell's left, centred in its height (1 in in 1 in).
  const Expected cases[] = {
      {0, 0, 15.75, 108},         // cell 3
      {1, 0, 317.25, 108},        // cell 4
      {17, 0, 317.25, 36 + 648},  // cell 20
      {18, 1, 15.75, 36},         // the next sheet's first cell
      {19, 1, 317.25, 36},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.label);
    const LabelPlacement& placed = plan.labels[e.label];
    EXPECT_EQ(placed.sheet, e.sheet);
    EXPECT_DOUBLE_EQ(placed.x, e.x);
    EXPECT_DOUBLE_EQ(placed.y, e.y);
    EXPECT_EQ(placed.scale, 1);
    EXPECT_FALSE(placed.turned);
  }

  // A shorter label is centred in the cell's height.
  const SheetPlan shorter = planSheets(avery5161(), labels(1, {252, 36}), 1, false);
  ASSERT_EQ(shorter.labels.size(), 1u);
  EXPECT_DOUBLE_EQ(shorter.labels[0].y, 36 + 18);

  EXPECT_EQ(planSheets(avery5161(), labels(20), 1, false).sheets, 1u);
  EXPECT_EQ(planSheets(avery5161(), labels(21), 1, false).sheets, 2u);
}

TEST(LabelSheet, AStartOutsideTheSheetIsRefused) {
  for (const size_t start : {size_t{0}, size_t{21}}) {
    const SheetPlan plan = planSheets(avery5161(), labels(1), start, false);
    EXPECT_EQ(plan.error, "--start " + std::to_string(start) +
                              " is not a cell of Avery 5161, which has 20 cells");
    EXPECT_TRUE(plan.labels.empty());
  }
  EXPECT_EQ(planSheets(avery5161(), labels(1), 20, false).error, "");
}

TEST(LabelSheet, ACellSmallerThanTheLabelTakesItOnlyScaledDown) {
  // Avery 5160: 2.625 x 1 in cells, three across.
  LabelStock small = avery5161();
  small.part = "5160";
  small.cellWidth = 189;
  small.layouts = {
      {.across = 3, .down = 10, .left = 13.5, .top = 36, .stepAcross = 198, .stepDown = 72}};
  EXPECT_DOUBLE_EQ(fitScale(small, kLabel), 0.75);
  EXPECT_DOUBLE_EQ(fitScale(avery5161(), kLabel), 1);

  const SheetPlan refused = planSheets(small, labels(2), 1, false);
  EXPECT_EQ(refused.error,
            "a label of 3.5 x 1 in is larger than the 2.625 x 1 in cells of Avery 5160; --fit "
            "scales it down");
  EXPECT_TRUE(refused.labels.empty());

  const SheetPlan fitted = planSheets(small, labels(2), 1, true);
  ASSERT_EQ(fitted.error, "");
  ASSERT_EQ(fitted.labels.size(), 2u);
  // Inside the 4.5 pt margin: 180 pt wide (189 less both margins), at the margin, and
  // centred in the height.
  const double scale = 180.0 / 252;
  EXPECT_DOUBLE_EQ(fitted.labels[1].scale, scale);
  EXPECT_DOUBLE_EQ(fitted.labels[1].x, 13.5 + 198 + 4.5);
  EXPECT_DOUBLE_EQ(fitted.labels[1].y, 36 + (72 - 72 * scale) / 2);
}

TEST(LabelSheet, ARollTakesOneLabelPerPageTurnedAlongIt) {
  const LabelStock roll = brotherDk1201();
  EXPECT_TRUE(isRoll(roll));
  EXPECT_DOUBLE_EQ(fitScale(roll, kLabel), 1);
  const SheetPlan plan = planSheets(roll, labels(3), 1, false);
  ASSERT_EQ(plan.error, "");
  EXPECT_EQ(plan.sheets, 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const LabelPlacement& placed = plan.labels[i];
    EXPECT_EQ(placed.sheet, i);
    EXPECT_TRUE(placed.turned);
    // Its top is at the right: 5 pt from the edge of the 82 pt roll, 72 pt of label.
    EXPECT_DOUBLE_EQ(placed.x, 5 + 72);
    EXPECT_DOUBLE_EQ(placed.y, 0);
  }
  EXPECT_EQ(planSheets(roll, labels(1), 2, false).error,
            "--start 2 is not a cell of Brother DK-1201, which has 1 cell");

  // One tall label on a sheet of paper is no roll, nor is a roll wider than long.
  LabelStock sheet = roll;
  sheet.paperWidth = 595;
  sheet.paperHeight = 842;
  EXPECT_FALSE(isRoll(sheet));
  LabelStock wide = roll;
  std::swap(wide.cellWidth, wide.cellHeight);
  std::swap(wide.paperWidth, wide.paperHeight);
  EXPECT_FALSE(isRoll(wide));
  LabelStock fullPage = sheet;
  fullPage.paper = "A4";
  fullPage.cellWidth = 595;
  fullPage.cellHeight = 842;
  EXPECT_FALSE(isRoll(fullPage));
  LabelStock twoUp = roll;
  twoUp.layouts[0].down = 2;
  EXPECT_FALSE(isRoll(twoUp));
}

}  // namespace
}  // namespace tarvin::render
