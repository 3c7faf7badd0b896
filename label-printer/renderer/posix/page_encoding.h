// Pages drawn into the bytes of a file: a vector PDF with one page per form at actual size,
// or a grey-scale PNG image of one form at a chosen resolution.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "page_model.h"
#include "render_options.h"

namespace tarvin::render {

// Larger images are refused rather than drawn: 64 megapixels.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

// The PDF of `pages` (at least one), into `out`. False with `error` set when cairo failed.
bool encodePdf(std::span<const Page> pages, const RenderOptions& options, std::vector<uint8_t>& out,
               std::string& error);

// The PNG of `page`, into `out`. False with `error` set when the image would be too large or
// could not be made.
bool encodePng(const Page& page, const RenderOptions& options, std::vector<uint8_t>& out,
               std::string& error);

// The bytes of a PDF whose first page is `width` by `height` points, drawn by `drawPages`
// (which draws and shows every page, setting the size of each), without page-level
// transparency groups (pdf_page_groups.h). False with `error` set when cairo failed.
bool encodeDrawnPdf(std::vector<uint8_t>& out, double width, double height,
                    const std::function<void(cairo_t*, cairo_surface_t*)>& drawPages,
                    std::string& error);

// The grey-scale PNG, `width` by `height` pixels at `dotsPerInch`, of the ink `draw` lays on
// a blank image (user space in pixels). False with `error` set when it could not be made.
bool encodeDrawnPng(int width, int height, int dotsPerInch,
                    const std::function<void(cairo_t*)>& draw, std::vector<uint8_t>& out,
                    std::string& error);

}  // namespace tarvin::render
