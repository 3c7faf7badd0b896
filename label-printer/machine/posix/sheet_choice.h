// The label stock a run's labels fill: TARVIN_SHEET names it in the template database
// (label_templates.h), TARVIN_SHEET_START the first sheet's first cell used (from 1).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "label_stock.h"

namespace tarvin {

struct SheetChoice {
  render::LabelStock stock;
  size_t start = 1;  // the first sheet's first cell used, from 1
};

// The stock of TARVIN_SHEET, none when it is not set. False with `error` set when the
// database cannot be read, names no such stock (the close names are told), the start is
// not one of its cells, or there is a start without a stock.
bool sheetFromEnvironment(std::optional<SheetChoice>& sheet, std::string& error);

// The stock named `name` from cell `start` (empty: the first), as sheetFromEnvironment
// chooses it; its errors begin with `nameSetting` or `startSetting`, where the user gave each.
bool chooseSheet(const std::string& name, const std::string& start, const std::string& nameSetting,
                 const std::string& startSetting, std::optional<SheetChoice>& sheet,
                 std::string& error);

}  // namespace tarvin
