// Printer output rendered to files: the library's entry points.
//
// A whole stream, as tarvin-render writes it:
//   EscpPrinter printer;
//   printer.feed(bytes);
//   std::string error = renderProblem(printer);
//   if (error.empty()) writePages(printer.pages(), "labels.pdf", options, error);
//   if (!error.empty()) report(error);
// The extension chooses the file (outputFormatOf): OUTPUT.pdf is one PDF with a page per form;
// OUTPUT.png gives one image per form, OUTPUT-1.png, OUTPUT-2.png, ... (pngPagePath).
//
// For output that grows, such as a printer port rendering label after label, keep one
// EscpPrinter (escp_printer.h), feed it the bytes as they come and, after each form feed
// (when lastPageOpen() turns false), write its pages again:
//   printer.feed(bytes);
//   writePages(printer.pages(), path, options, error, pagesWrittenBefore);
// A PDF is always written whole (about a millisecond a label); PNG images are written from
// `firstPage` on, the earlier ones being unchanged. Every file is replaced in one step
// (replaced_file.h), so a reader, or a crash in between, never finds a broken one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "escp_printer.h"
#include "page_model.h"
#include "render_options.h"

namespace tarvin::render {

// Writes `pages` (at least one) to `path`, whose extension is .pdf or .png: the whole PDF, or
// the images of pages[firstPage] onward. False with `error` set when a file could not be
// written or an image would be too large; images written before it stay.
bool writePages(std::span<const Page> pages, const std::string& path, const RenderOptions& options,
                std::string& error, size_t firstPage = 0);

// Why what `printer` was fed cannot be rendered: it holds too much (page_builder.h) or prints
// nothing. Empty when its pages can be written.
std::string renderProblem(const EscpPrinter& printer);

}  // namespace tarvin::render
