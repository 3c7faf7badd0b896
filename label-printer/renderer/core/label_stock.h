// Label stock as a template database describes it: a sheet of paper, or a roll, with cells
// laid out in rows and columns. Lengths are in points (1/72 inch), as the database gives them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvin::render {

// `across` by `down` cells, the first with its top left corner at (left, top), the next one
// `stepAcross` to the right and `stepDown` below.
struct CellLayout {
  int across = 1;
  int down = 1;
  double left = 0;
  double top = 0;
  double stepAcross = 0;
  double stepDown = 0;
};

struct LabelStock {
  std::string brand;        // "Avery"
  std::string part;         // "5161"
  std::string description;  // "Address Labels"
  std::string paper;        // the paper's id ("US-Letter"), "Other" for the stock's own size
  double paperWidth = 0;
  double paperHeight = 0;
  double cellWidth = 0;
  double cellHeight = 0;
  double markupMargin = 0;  // the cell's border the maker advises to leave blank
  std::vector<CellLayout> layouts;
};

// "Avery 5161".
std::string stockName(const LabelStock& stock);

// A length as the database writes it: a number of pt, in, mm, cm or pc, or a bare number of
// points. None for anything else, negative or not finite.
std::optional<double> pointsOf(std::string_view length);

// Whether `name` names `stock`: case does not matter and a hyphen stands for a space.
bool namesStock(std::string_view name, const LabelStock& stock);

// The stock of `stocks` that `name` names; none when no stock has that name.
const LabelStock* findStock(const std::vector<LabelStock>& stocks, std::string_view name);

// Why `name` names no stock: "unknown label stock 'NAME'", with the close names if any.
std::string unknownStockMessage(std::string_view name, const std::vector<LabelStock>& stocks);

// Up to `most` names of `stocks` close to `name` (the closest first), for a name that names
// none: those within a few edits of it, or starting with it.
std::vector<std::string> closeNames(std::string_view name, const std::vector<LabelStock>& stocks,
                                    size_t most = 5);

}  // namespace tarvin::render
