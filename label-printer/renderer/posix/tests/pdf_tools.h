// Rendered PDFs as poppler-utils read them: page count and size (pdfinfo), the words with
// their boxes (pdftotext -bbox) and the fonts (pdffonts). The tools' paths come from the
// build as PDFINFO_TOOL, PDFTOTEXT_TOOL and PDFFONTS_TOOL, "" when missing.
#pragma once

#include <string>
#include <vector>

namespace tarvin::render {

// "" when the tools are there, else what to do about it.
std::string missingPdfTools();

struct PdfInfo {
  int pages = -1;    // -1 when pdfinfo could not read the file
  double width = 0;  // of the first page, in points
  double height = 0;
  std::string output;  // all pdfinfo said, for failure messages
};
PdfInfo pdfInfo(const std::string& path);

struct PdfWord {
  int page;                       // from 1
  double xMin, yMin, xMax, yMax;  // points from the top left of the page
  std::string text;
};
// In reading order: page by page, line by line from the top, left to right.
std::vector<PdfWord> pdfWords(const std::string& path);

// pdffonts' table of the fonts used.
std::string pdfFonts(const std::string& path);

}  // namespace tarvin::render
