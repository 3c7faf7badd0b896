#include "label_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace tarvin::render {
namespace {

// Lengths closer than this are equal: the database's figures are rounded from other units.
constexpr double kTolerance = 0.01;
// A roll's paper is its label with at most this much around it, in a size of its own (not a
// paper size such as A4): a single label on a sheet of paper is not a roll.
constexpr double kRollEdge = 9;
constexpr std::string_view kOwnPaper = "Other";

// Position on the paper to a hundredth of a point, for ordering cells row by row.
long long hundredths(double points) {
  return std::llround(points * 100);
}

std::string inches(double points) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", points / 72);
  return text;
}

}  // namespace

std::vector<CellPosition> cellsInOrder(const LabelStock& stock) {
  std::vector<CellPosition> cells;
  for (const CellLayout& layout : stock.layouts) {
    for (int down = 0; down < layout.down; ++down) {
      for (int across = 0; across < layout.across; ++across) {
        cells.push_back(
            {layout.left + across * layout.stepAcross, layout.top + down * layout.stepDown});
      }
    }
  }
  std::stable_sort(cells.begin(), cells.end(), [](const CellPosition& a, const CellPosition& b) {
    const long long aTop = hundredths(a.top);
    const long long bTop = hundredths(b.top);
    return aTop != bTop ? aTop < bTop : hundredths(a.left) < hundredths(b.left);
  });
  return cells;
}

bool isRoll(const LabelStock& stock) {
  return stock.layouts.size() == 1 && stock.layouts[0].across == 1 && stock.layouts[0].down == 1 &&
         stock.cellHeight > stock.cellWidth && stock.paper == kOwnPaper &&
         stock.paperWidth <= stock.cellWidth + kRollEdge &&
         stock.paperHeight <= stock.cellHeight + kRollEdge;
}

double fitScale(const LabelStock& stock, LabelSize label) {
  if (cellsInOrder(stock).empty() || label.width <= 0 || label.height <= 0) return 0;
  // On a roll the label's width runs along the cell's height.
  const bool turned = isRoll(stock);
  const double along = turned ? stock.cellHeight : stock.cellWidth;
  const double across = turned ? stock.cellWidth : stock.cellHeight;
  if (label.width <= along + kTolerance && label.height <= across + kTolerance) return 1;
  return std::min(along / label.width, across / label.height);
}

SheetPlan planSheets(const LabelStock& stock, std::span<const LabelSize> labels, size_t start,
                     bool fit) {
  SheetPlan plan;
  const std::vector<CellPosition> cells = cellsInOrder(stock);
  if (cells.empty()) {
    plan.error = stockName(stock) + " has no cells";
    return plan;
  }
  if (start < 1 || start > cells.size()) {
    plan.error = "--start " + std::to_string(start) + " is not a cell of " + stockName(stock) +
                 ", which has " + std::to_string(cells.size()) +
                 (cells.size() == 1 ? " cell" : " cells");
    return plan;
  }
  const bool turned = isRoll(stock);
  const double along = turned ? stock.cellHeight : stock.cellWidth;
  const double across = turned ? stock.cellWidth : stock.cellHeight;
  const double margin = stock.markupMargin;
  for (size_t i = 0; i < labels.size(); ++i) {
    const LabelSize label = labels[i];
    double scale = fitScale(stock, label);
    // Scaled down, a label keeps to the cell's margin all round.
    if (scale < 1 && along > 2 * margin && across > 2 * margin)
      scale = std::min((along - 2 * margin) / label.width, (across - 2 * margin) / label.height);
    if (scale < 1 && !fit) {
      plan.labels.clear();
      plan.error = "a label of " + sizeInInches(label.width, label.height) +
                   " is larger than the " + sizeInInches(stock.cellWidth, stock.cellHeight) +
                   " cells of " + stockName(stock) + "; --fit scales it down";
      return plan;
    }
    scale = std::min(scale, 1.0);
    const double width = label.width * scale;
    const double height = label.height * scale;
    const double alongOffset =
        width + 2 * margin <= along + kTolerance ? margin : (along - width) / 2;
    const double acrossOffset = (across - height) / 2;
    const size_t slot = start - 1 + i;
    const CellPosition& cell = cells[slot % cells.size()];
    LabelPlacement placement{.sheet = slot / cells.size(), .scale = scale, .turned = turned};
    if (turned) {
      // The label's top left corner is the top right of its band across the roll.
      placement.x = cell.left + acrossOffset + height;
      placement.y = cell.top + alongOffset;
    } else {
      placement.x = cell.left + alongOffset;
      placement.y = cell.top + acrossOffset;
    }
    plan.labels.push_back(placement);
  }
  plan.sheets = plan.labels.empty() ? 0 : plan.labels.back().sheet + 1;
  return plan;
}

std::string sizeInInches(double width, double height) {
  return inches(width) + " x " + inches(height) + " in";
}

}  // namespace tarvin::render
