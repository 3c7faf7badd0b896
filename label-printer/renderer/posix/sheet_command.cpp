/*
 * Both commands load the whole template database first and stop at the first failure, which
 * report() prints and turns into the exit status. Rendering finds the stock, measures the pages
 * and plans their places before it writes, so an unknown stock or a label that does not fit leaves
 * the output untouched.
 */
#include "sheet_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "label_sheet.h"
#include "label_stock.h"
#include "label_templates.h"
#include "sheet_encoding.h"
#include "sheet_listing.h"

namespace tarvin::render {
namespace {

constexpr double kPointsPerInch = 72;

int report(const std::string& message, int status) {
  std::fprintf(stderr, "tarvin-render: %s\n", message.c_str());
  return status;
}

}  // namespace

int listSheets(const RenderCommand& command) {
  std::vector<LabelStock> stocks;
  std::string error;
  if (!readLabelStocks(templatesFolder(), stocks, error)) return report(error, 1);
  // In points: a page width of 3.5 inches gives 252 by 72.
  const LabelSize label{command.options.pageWidthInches * kPointsPerInch, kPointsPerInch};
  const std::string listing = sheetListing(stocks, command.listWord, label);
  // Without a word, an empty listing is no error: nothing is printed and the status is 0.
  if (listing.empty() && !command.listWord.empty())
    return report("no label stock that holds the label matches '" + command.listWord + "'", 1);
  // Output is buffered, so a full disk may show only at the flush.
  if (std::fwrite(listing.data(), 1, listing.size(), stdout) != listing.size() ||
      std::fflush(stdout) != 0) {
    return report("cannot write the list", 1);
  }
  return 0;
}

int renderOnSheets(const RenderCommand& command, const EscpPrinter& printer) {
  std::vector<LabelStock> stocks;
  std::string error;
  if (!readLabelStocks(templatesFolder(), stocks, error)) return report(error, 1);
  const LabelStock* stock = findStock(stocks, command.sheet);
  if (stock == nullptr) return report(unknownStockMessage(command.sheet, stocks), 2);
  // The plan matches labels to pages by index, so writeSheets needs these same pages in this
  // order.
  const std::vector<LabelSize> sizes = labelSizesOf(printer.pages(), command.options);
  const SheetPlan plan = planSheets(*stock, sizes, command.start, command.fit);
  if (!plan.error.empty()) return report(plan.error, 2);
  if (!writeSheets(printer.pages(), *stock, plan, command.output, command.options, error))
    return report(error, 1);
  return 0;
}

}  // namespace tarvin::render
