/*
 * Builds the stock listing as one string, a line per stock. Each stock is first measured against
 * the label, then matched with the word, and only then laid out in padded columns.
 */
#include "sheet_listing.h"

#include <algorithm>
#include <cstdio>

namespace tarvin::render {
namespace {

// Changes A to Z only, whatever the locale; other bytes stay as they are.
std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

// Takes points of 1/72 inch: 72 by 144 gives "25.4 x 50.8 mm".
std::string millimetres(double width, double height) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4g x %.4g mm", width * 25.4 / 72, height * 25.4 / 72);
  return text;
}

// "2 x 10", "1 x 4 + 2 x 3" for several layouts, "roll".
std::string layoutOf(const LabelStock& stock) {
  if (isRoll(stock)) return "roll";
  std::string text;
  for (const CellLayout& layout : stock.layouts) {
    if (!text.empty()) text += " + ";
    text += std::to_string(layout.across) + " x " + std::to_string(layout.down);
  }
  return text;
}

// Longer text is not cut; the two spaces still part it from the next column.
std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text + "  ";
}

}  // namespace

std::string sheetListing(const std::vector<LabelStock>& stocks, std::string_view word,
                         LabelSize label) {
  const std::string wanted = lower(word);
  std::string listing;
  for (const LabelStock& stock : stocks) {
    const double scale = fitScale(stock, label);
    if (scale < kListedFitScale) continue;
    // For "Other" the size replaces the name, and the word is searched in it too.
    const std::string paper =
        stock.paper == "Other" ? millimetres(stock.paperWidth, stock.paperHeight) : stock.paper;
    if (!wanted.empty() &&
        lower(stockName(stock) + " " + stock.description + " " + paper).find(wanted) ==
            std::string::npos) {
      continue;
    }
    std::string line = padded(stockName(stock), 24) + padded(paper, 18) +
                       padded(millimetres(stock.cellWidth, stock.cellHeight), 20) +
                       padded(layoutOf(stock), 9) + stock.description;
    // An empty description leaves padding at the end. The cell size is never blank, so the loop
    // stops before the line is empty.
    while (line.back() == ' ')
      line.pop_back();
    if (scale < 1) line += " (needs --fit)";
    listing += line + "\n";
  }
  return listing;
}

}  // namespace tarvin::render
