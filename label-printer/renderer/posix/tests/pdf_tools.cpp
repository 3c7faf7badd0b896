/*
 * Runs the poppler-utils programs on a PDF and turns what they print into values a test can
 * compare. Page count, size and words are picked out of the text with regular expressions, so they
 * depend on the tools' wording. missingPdfTools() should pass first, as the other functions start
 * their tool without checking its path.
 */
#include "pdf_tools.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <tuple>

#include "program_run.h"

namespace tarvin::render {

std::string missingPdfTools() {
  for (const char* tool : {PDFINFO_TOOL, PDFTOTEXT_TOOL, PDFFONTS_TOOL}) {
    if (*tool == '\0') return "poppler-utils is missing: run scripts/setup.sh and configure again";
  }
  return "";
}

PdfInfo pdfInfo(const std::string& path) {
  const dostest::ProgramRun run =
      dostest::runProgram({.program = PDFINFO_TOOL, .arguments = {path}});
  PdfInfo info;
  info.output = run.output + run.errors;
  // On failure pages stays -1, while output already holds the tool's complaint.
  if (run.status != 0) return info;
  std::smatch match;
  if (std::regex_search(run.output, match, std::regex(R"(Pages:\s+(\d+))")))
    info.pages = std::stoi(match[1]);
  if (std::regex_search(run.output, match, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
    info.width = std::stod(match[1]);
    info.height = std::stod(match[2]);
  }
  return info;
}

std::vector<PdfWord> pdfWords(const std::string& path) {
  const dostest::ProgramRun run =
      dostest::runProgram({.program = PDFTOTEXT_TOOL, .arguments = {"-bbox", path, "-"}});
  std::vector<PdfWord> words;
  const std::regex pageStart(R"(<page )");
  // Groups 1 to 4 are the box, in the order of PdfWord's fields, and group 5 is the text, with XML
  // entities such as &amp; left as they are.
  const std::regex word(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
  std::istringstream lines(run.output);
  int page = 0;
  for (std::string line; std::getline(lines, line);) {
    // Words carry no page number, so it is counted from the page tags: the first makes it 1.
    if (std::regex_search(line, pageStart)) ++page;
    std::smatch match;
    if (std::regex_search(line, match, word)) {
      words.push_back({page, std::stod(match[1]), std::stod(match[2]), std::stod(match[3]),
                       std::stod(match[4]), match[5]});
    }
  }
  // Reading order: pdftotext gives blocks as its layout analysis finds them.
  std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
    // Words share a line only if their yMin is exactly equal; otherwise the higher one comes
    // first.
    return std::tie(a.page, a.yMin, a.xMin) < std::tie(b.page, b.yMin, b.xMin);
  });
  return words;
}

std::string pdfFonts(const std::string& path) {
  const dostest::ProgramRun run =
      dostest::runProgram({.program = PDFFONTS_TOOL, .arguments = {path}});
  return run.output + run.errors;
}

}  // namespace tarvin::render
