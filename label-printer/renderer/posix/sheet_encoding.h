// Labels drawn where a sheet plan puts them (label_sheet.h): a vector PDF with a page per
// sheet at the paper's size, or a grey-scale PNG image per sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "label_sheet.h"
#include "label_stock.h"
#include "page_model.h"
#include "render_options.h"

namespace tarvin::render {

// The size of a page drawn as a label, in points: the options' width by the form's length.
LabelSize labelSizeOf(const Page& page, const RenderOptions& options);

// The sizes of all `pages`.
std::vector<LabelSize> labelSizesOf(std::span<const Page> pages, const RenderOptions& options);

// The PDF of the sheets of `plan` (labels[i] where plan.labels[i] says), into `out`.
bool encodeSheetsPdf(std::span<const Page> labels, const LabelStock& stock, const SheetPlan& plan,
                     const RenderOptions& options, std::vector<uint8_t>& out, std::string& error);

// The PNG of sheet `sheet` of `plan`, into `out`.
bool encodeSheetPng(std::span<const Page> labels, const LabelStock& stock, const SheetPlan& plan,
                    size_t sheet, const RenderOptions& options, std::vector<uint8_t>& out,
                    std::string& error);

// Writes the sheets to `path` (.pdf or .png) as writePages (render_file.h) writes pages: the
// whole PDF, or the images of the sheets from `firstSheet` on.
bool writeSheets(std::span<const Page> labels, const LabelStock& stock, const SheetPlan& plan,
                 const std::string& path, const RenderOptions& options, std::string& error,
                 size_t firstSheet = 0);

}  // namespace tarvin::render
