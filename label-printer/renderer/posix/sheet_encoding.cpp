/*
 * Draws labels onto sheets of stock as a PDF or PNG images. The label sizes from labelSizesOf feed
 * the planning; the finished SheetPlan then comes back here, and drawSheet places the labels of
 * one sheet from it. writeSheets picks the format from the path, encodes through the shared PDF
 * and PNG encoders and replaces the files.
 */
#include "sheet_encoding.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

#include "page_drawing.h"
#include "page_encoding.h"
#include "replaced_file.h"

namespace tarvin::render {
namespace {

constexpr double kPointsPerInch = 72;

// Draws the labels of `sheet`; user space in points from the paper's top left corner.
void drawSheet(cairo_t* cr, std::span<const Page> labels, const SheetPlan& plan, size_t sheet,
               const RenderOptions& options, bool withText) {
  // Labels and placements are paired by index; every sheet goes through the whole list and skips
  // labels placed elsewhere.
  for (size_t i = 0; i < labels.size() && i < plan.labels.size(); ++i) {
    const LabelPlacement& place = plan.labels[i];
    if (place.sheet != sheet) continue;
    const LabelSize size = labelSizeOf(labels[i], options);
    cairo_save(cr);
    // Cairo applies the latest transform to a point first, so a label is scaled, then turned, then
    // moved to its place.
    cairo_translate(cr, place.x, place.y);
    // With y pointing down this is a clockwise quarter turn: the label's width runs down the paper
    // and its height runs left from place.x, so the place is the top right corner of the area
    // covered.
    if (place.turned) cairo_rotate(cr, std::numbers::pi / 2);
    cairo_scale(cr, place.scale, place.scale);
    // What a form prints past the label's edges stays out of the next cell.
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    // Set while user space is still in the label's points, before the change to page units. The
    // restore lifts it for the next label.
    cairo_clip(cr);
    cairo_scale(cr, kPointsPerInch / kUnitsPerInch, kPointsPerInch / kUnitsPerInch);
    drawPage(cr, labels[i], withText, options.look);
    cairo_restore(cr);
  }
}

}  // namespace

// In points: a page of 2160 units is 72 high. The width comes from the options, since it is the
// same for all pages.
LabelSize labelSizeOf(const Page& page, const RenderOptions& options) {
  return {options.pageWidthInches * kPointsPerInch,
          static_cast<double>(page.length) * kPointsPerInch / kUnitsPerInch};
}

std::vector<LabelSize> labelSizesOf(std::span<const Page> pages, const RenderOptions& options) {
  std::vector<LabelSize> sizes;
  sizes.reserve(pages.size());
  for (const Page& page : pages)
    sizes.push_back(labelSizeOf(page, options));
  return sizes;
}

bool encodeSheetsPdf(std::span<const Page> labels, const LabelStock& stock, const SheetPlan& plan,
                     const RenderOptions& options, std::vector<uint8_t>& out, std::string& error) {
  return encodeDrawnPdf(
      out, stock.paperWidth, stock.paperHeight,
      [&](cairo_t* cr, cairo_surface_t*) {
        // Every sheet is the same paper, so the size given at creation holds throughout.
        for (size_t sheet = 0; sheet < plan.sheets; ++sheet) {
          drawSheet(cr, labels, plan, sheet, options, true);
          cairo_show_page(cr);
        }
      },
      error);
}

bool encodeSheetPng(std::span<const Page> labels, const LabelStock& stock, const SheetPlan& plan,
                    size_t sheet, const RenderOptions& options, std::vector<uint8_t>& out,
                    std::string& error) {
  // At 300 dots per inch this is 4.1667, so paper 612 points wide becomes 2550 pixels.
  const double pixelsPerPoint = options.dotsPerInch / kPointsPerInch;
  const auto width = std::max<int64_t>(1, std::lround(stock.paperWidth * pixelsPerPoint));
  const auto height = std::max<int64_t>(1, std::lround(stock.paperHeight * pixelsPerPoint));
  // Paper of 612 by 792 points passes at 300 dots per inch with about 8.4 million pixels, but at
  // 1200 it needs about 135 million and is refused.
  if (width * height > kMaxImagePixels) {
    error = "a sheet of " + std::to_string(width) + " by " + std::to_string(height) +
            " pixels is too large an image; use fewer dots per inch";
    return false;
  }
  return encodeDrawnPng(
      static_cast<int>(width), static_cast<int>(height), options.dotsPerInch,
      [&](cairo_t* cr) {
        cairo_scale(cr, pixelsPerPoint, pixelsPerPoint);
        drawSheet(cr, labels, plan, sheet, options, false);
      },
      out, error);
}

bool writeSheets(std::span<const Page> labels, const LabelStock& stock, const SheetPlan& plan,
                 const std::string& path, const RenderOptions& options, std::string& error,
                 size_t firstSheet) {
  const auto format = outputFormatOf(path);
  if (plan.sheets == 0 || !format) {
    error = "cannot write " + path + (format ? ": no label to write" : ": not a .pdf or .png");
    return false;
  }
  std::vector<uint8_t> bytes;
  if (*format == OutputFormat::Pdf) {
    return encodeSheetsPdf(labels, stock, plan, options, bytes, error) &&
           replaceFile(path, bytes, error);
  }
  // firstSheet matters for images only. When one fails, those already written stay.
  for (size_t sheet = firstSheet; sheet < plan.sheets; ++sheet) {
    bytes.clear();
    const std::string sheetPath = pngPagePath(path, sheet + 1);
    if (!encodeSheetPng(labels, stock, plan, sheet, options, bytes, error)) {
      error = sheetPath + ": " + error;
      return false;
    }
    if (!replaceFile(sheetPath, bytes, error)) return false;
  }
  return true;
}

}  // namespace tarvin::render
