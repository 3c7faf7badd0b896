// Labels placed on label stock: which sheet and cell each label goes into, where on the
// paper it stands, at what scale and which way round. Lengths are in points from the paper's
// top left corner.
//
// The cells are taken left to right, then top to bottom: a stock with several layouts has its
// cells ordered by position on the paper, row by row, whatever layout they come from.
//
// A label stands at actual size in its cell: horizontally at the cell's markup margin (or
// centred, where the label is wider than the cell less its margins), vertically centred. A
// label scaled down to a smaller cell is made to fit inside the margin all round.
// On a roll (isRoll) the label is turned a quarter turn
// clockwise to run along the roll, its top towards the paper's right edge; the same rule holds
// with the label's width along the roll.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "label_stock.h"

namespace tarvin::render {

struct CellPosition {
  double left;
  double top;
};

// The cells of one sheet, in the order labels fill them.
std::vector<CellPosition> cellsInOrder(const LabelStock& stock);

// One cell per paper, taller than wide, the paper a size of the stock's own ("Other") no more
// than an eighth of an inch larger: a roll of labels, cut label by label. A full-page label
// on A4 or Letter is a sheet.
bool isRoll(const LabelStock& stock);

struct LabelSize {
  double width;
  double height;
};

// How a label of `label` size fits a cell of `stock`: 1 when it holds it at actual size, the
// scale it must be drawn at otherwise (below 1), 0 when the stock has no cell.
double fitScale(const LabelStock& stock, LabelSize label);

// Where one label is drawn: its top left corner at (x, y), turned a quarter turn clockwise
// when `turned`, at `scale` (1 is actual size).
struct LabelPlacement {
  size_t sheet;  // from 0
  double x;
  double y;
  double scale;
  bool turned;
};

struct SheetPlan {
  std::vector<LabelPlacement> labels;  // one for each label, in order
  size_t sheets = 0;
  std::string error;  // why the labels cannot be placed; empty when they can
};

// Places `labels` on sheets of `stock`, the first in cell `start` (from 1) of the first
// sheet. A label larger than its cell is an error unless `fit`, which scales it down.
SheetPlan planSheets(const LabelStock& stock, std::span<const LabelSize> labels, size_t start,
                     bool fit);

// The size of a label as text: "3.5 x 1 in".
std::string sizeInInches(double width, double height);

}  // namespace tarvin::render
