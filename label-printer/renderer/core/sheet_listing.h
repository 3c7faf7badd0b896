// The text of tarvin-render --list-sheets: a line per label stock that holds the label, with
// its paper, cell size and layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "label_sheet.h"
#include "label_stock.h"

namespace tarvin::render {

// Cells at least this share of the label's size take it with --fit, and are listed marked.
inline constexpr double kListedFitScale = 0.5;

// A line for each of `stocks` whose cells hold `label` at actual size or down to
// kListedFitScale (those marked "needs --fit"), in the stocks' order. With a `word`, only the
// stocks whose name, description or paper holds it, in any case.
std::string sheetListing(const std::vector<LabelStock>& stocks, std::string_view word,
                         LabelSize label);

}  // namespace tarvin::render
