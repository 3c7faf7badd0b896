/*
 * Turns the name of a label stock and an optional start cell, both given as text, into a checked
 * choice. The environment route reads its two variables and hands them to the same check that
 * other callers use, so both accept and refuse the same values. The stock is looked up before the
 * start cell is parsed, since its cell count sets the range. The result is emptied first and
 * filled last, so it stays empty after a failure.
 */
#include "sheet_choice.h"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "label_sheet.h"
#include "label_templates.h"

namespace tarvin {

bool sheetFromEnvironment(std::optional<SheetChoice>& sheet, std::string& error) {
  sheet.reset();
  const char* name = std::getenv("TARVIN_SHEET");
  const char* start = std::getenv("TARVIN_SHEET_START");
  if (name == nullptr || *name == '\0') {
    if (start == nullptr || *start == '\0') return true;
    error = "TARVIN_SHEET_START: '" + std::string(start) +
            "' is a cell of label stock, but TARVIN_SHEET names none";
    return false;
  }
  return chooseSheet(name, start != nullptr ? start : "", "TARVIN_SHEET", "TARVIN_SHEET_START",
                     sheet, error);
}

bool chooseSheet(const std::string& name, const std::string& start, const std::string& nameSetting,
                 const std::string& startSetting, std::optional<SheetChoice>& sheet,
                 std::string& error) {
  sheet.reset();
  std::vector<render::LabelStock> stocks;
  if (!render::readLabelStocks(render::templatesFolder(), stocks, error)) return false;
  const render::LabelStock* stock = render::findStock(stocks, name);
  if (stock == nullptr) {
    error = nameSetting + ": " + render::unknownStockMessage(name, stocks);
    return false;
  }
  // Copies the stock, because the list it was found in ends with this call.
  SheetChoice choice{*stock, 1};
  const size_t cells = render::cellsInOrder(*stock).size();
  if (!start.empty()) {
    const std::string_view text(start);
    const auto [end, problem] =
        std::from_chars(text.data(), text.data() + text.size(), choice.start);
    // Parsing stops at the first character that is no digit, so the end check refuses "3x". With
    // 30 cells, 0 and 31 are refused too.
    if (problem != std::errc() || end != text.data() + text.size() || choice.start < 1 ||
        choice.start > cells) {
      error = startSetting + ": '" + std::string(text) + "' is not a cell of " +
              render::stockName(*stock) + ", which has cells 1 to " + std::to_string(cells);
      return false;
    }
  }
  sheet = std::move(choice);
  return true;
}

}  // namespace tarvin
