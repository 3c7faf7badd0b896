// Labels on sheets and rolls as PDF read back with poppler-utils: a page per sheet at the
// paper's size, each label's first line in the cell it was placed in, and pages a print
// queue keeps as text (no transparency group, the font embedded).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "escp_printer.h"
#include "files.h"
#include "label_sheet.h"
#include "label_stock.h"
#include "label_stocks.h"
#include "label_streams.h"
#include "pdf_tools.h"
#include "printed_pages.h"
#include "render_file.h"
#include "scratch_directory.h"
#include "sheet_encoding.h"

namespace tarvin::render {
namespace {

class LabelSheetPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    ASSERT_EQ(missingPdfTools(), "");
  }

  // The labels of `count` printed one after another, on sheets from cell `start`.
  std::string render(int count, size_t start) {
    printer_.feed(printedRun(count));
    plan_ = planSheets(stock_, labelSizesOf(printer_.pages(), {}), start, false);
    EXPECT_EQ(plan_.error, "");
    const std::string path = scratch_ / "sheets.pdf";
    std::string error;
    EXPECT_TRUE(writeSheets(printer_.pages(), stock_, plan_, path, {}, error)) << error;
    return path;
  }

  dostest::ScratchDirectory scratch_{"sheet-pdf"};
  LabelStock stock_ = avery5161();
  EscpPrinter printer_;
  SheetPlan plan_;
};

// The free space on every label's first line: "Free-100K" or "FREE-100K".
std::vector<PdfWord> headings(const std::string& path) {
  std::vector<PdfWord> found;
  for (const PdfWord& word : pdfWords(path)) {
    if (word.text == "FREE-100K" || word.text == "Free-100K") found.push_back(word);
  }
  return found;
}

TEST_F(LabelSheetPdf, EveryLabelStandsInItsCell) {
  const std::string path = render(20, 3);
  const PdfInfo info = pdfInfo(path);
  EXPECT_EQ(info.pages, 2) << info.output;
  EXPECT_EQ(info.width, 612);
  EXPECT_EQ(info.height, 792);

  const auto cells = cellsInOrder(stock_);
  const std::vector<PdfWord> found = headings(path);
  ASSERT_EQ(found.size(), 20u);
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(i);
    const size_t slot = i + 2;  // from cell 3
    const CellPosition& cell = cells[slot % 20];
    EXPECT_EQ(found[i].page, static_cast<int>(slot / 20) + 1);
    // Inside the label's 3.5 x 1 in at the cell's margin, on its first line.
    EXPECT_GE(found[i].xMin, cell.left + 4.5);
    EXPECT_LE(found[i].xMax, cell.left + 4.5 + 252);
    EXPECT_GE(found[i].yMin, cell.top - 0.5);
    EXPECT_LE(found[i].yMax, cell.top + 12);
  }
}

TEST_F(LabelSheetPdf, PagesHaveNoTransparencyGroupAndKeepTheirFont) {
  const std::string sheet = render(3, 1);
  std::string error;
  const std::string single = scratch_ / "single.pdf";
  ASSERT_TRUE(writePages(pagesOf(printedRun(2)), single, {}, error)) << error;
  for (const std::string& path : {sheet, single}) {
    SCOPED_TRACE(path);
    const std::string bytes = dostest::readFile(path);
    EXPECT_EQ(bytes.find("/Transparency"), std::string::npos);
    EXPECT_EQ(bytes.find("/Group"), std::string::npos);
    // The blanked group leaves every offset as it was: poppler finds no damage to mend.
    const PdfInfo info = pdfInfo(path);
    EXPECT_GT(info.pages, 0);
    EXPECT_EQ(info.output.find("Error"), std::string::npos) << info.output;
    const std::string fonts = pdfFonts(path);
    EXPECT_NE(fonts.find("yes yes"), std::string::npos) << fonts;  // embedded, subset
  }
}

TEST_F(LabelSheetPdf, ARollHasAPagePerLabelAtItsSize) {
  stock_ = brotherDk1201();
  const PdfInfo info = pdfInfo(render(3, 1));
  EXPECT_EQ(info.pages, 3) << info.output;
  EXPECT_EQ(info.width, 82);
  EXPECT_EQ(info.height, 255);
}

}  // namespace
}  // namespace tarvin::render
