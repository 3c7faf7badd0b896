/*
 * Sends pages through the encoder that the path's extension selects and puts the bytes in place
 * with replaceFile. A PDF is one file; PNG pages are encoded and written one after another.
 * renderProblem is the check to make before writing.
 */
#include "render_file.h"

#include <vector>

#include "page_encoding.h"
#include "replaced_file.h"

namespace tarvin::render {

bool writePages(std::span<const Page> pages, const std::string& path, const RenderOptions& options,
                std::string& error, size_t firstPage) {
  const auto format = outputFormatOf(path);
  if (pages.empty()) {
    error = "cannot write " + path + ": no page to write";
    return false;
  }
  if (!format) {
    error = "cannot write " + path + ": the name ends in neither .pdf nor .png";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (*format == OutputFormat::Pdf) {
    return encodePdf(pages, options, bytes, error) && replaceFile(path, bytes, error);
  }
  // File names count from 1: pages[2] goes to image 3. A firstPage at or past the end writes
  // nothing and succeeds.
  for (size_t i = firstPage; i < pages.size(); ++i) {
    bytes.clear();
    const std::string pagePath = pngPagePath(path, i + 1);
    if (!encodePng(pages[i], options, bytes, error)) {
      error = pagePath + ": " + error;
      return false;
    }
    if (!replaceFile(pagePath, bytes, error)) return false;
  }
  return true;
}

std::string renderProblem(const EscpPrinter& printer) {
  // The printer's error comes first, as it may hold pages even then.
  if (!printer.error().empty()) return "too much to render: " + printer.error();
  if (printer.pages().empty()) return "nothing is printed, so there is no page to render";
  return "";
}

}  // namespace tarvin::render
