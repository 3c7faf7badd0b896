// Labels rendered to PDF as a reader finds them: one page of the label stock per label, every
// word where the printer puts it, the font embedded with its text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "escp_printer.h"
#include "label_streams.h"
#include "pdf_tools.h"
#include "printed_pages.h"
#include "render_file.h"
#include "scratch_directory.h"

namespace tarvin::render {
namespace {

constexpr double kPointsPerUnit = 72.0 / kUnitsPerInch;

struct ExpectedWord {
  std::string text;
  double left, right, top, bottom;  // points: the cells of its characters
};

// The words of each run as the model places them, in reading order.
std::vector<ExpectedWord> expectedWords(const Page& page) {
  std::vector<ExpectedWord> words;
  for (const GlyphRun& run : page.runs) {
    const std::string_view text = page.textOf(run);
    for (size_t at = 0; at < text.size();) {
      if (text[at] == ' ') {
        ++at;
        continue;
      }
      const size_t end = std::min(text.find(' ', at), text.size());
      words.push_back({std::string(text.substr(at, end - at)),
                       (run.x + static_cast<double>(at) * run.advance) * kPointsPerUnit,
                       (run.x + static_cast<double>(end) * run.advance) * kPointsPerUnit,
                       run.top * kPointsPerUnit, (run.top + run.height) * kPointsPerUnit});
      at = end;
    }
  }
  return words;
}

class LabelPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(missingPdfTools(), "");
    ASSERT_FALSE(scratch_.path().empty());
  }

  std::string render(const Bytes& stream, const RenderOptions& options = {}) {
    const std::string path = scratch_ / "labels.pdf";
    std::string error;
    EXPECT_TRUE(writePages(pagesOf(stream), path, options, error)) << error;
    return path;
  }

  dostest::ScratchDirectory scratch_{"render"};
};

TEST_F(LabelPdf, EveryLabelIsOnePageOfTheLabelStock) {
  for (const NamedStream& label : everyLabel()) {
    SCOPED_TRACE(label.name);
    const PdfInfo info = pdfInfo(render(label.bytes));
    EXPECT_EQ(info.pages, 1) << info.output;
    EXPECT_EQ(info.width, 252);  // 3.5 by 1 inch
    EXPECT_EQ(info.height, 72);
  }
}

TEST_F(LabelPdf, WordsStandInTheCellsThePrinterPutsThemIn) {
  for (const NamedStream& label : everyLabel()) {
    SCOPED_TRACE(label.name);
    EscpPrinter printer;
    printer.feed(label.bytes);
    const std::vector<ExpectedWord> expected = expectedWords(printer.pages().at(0));
    const std::vector<PdfWord> words = pdfWords(render(label.bytes));
    ASSERT_EQ(words.size(), expected.size());
    for (size_t i = 0; i < words.size(); ++i) {
      SCOPED_TRACE(expected[i].text);
      const PdfWord& word = words[i];
      EXPECT_EQ(word.text, expected[i].text);
      EXPECT_EQ(word.page, 1);
      // Columns from the pitch, to a tenth of a point.
      EXPECT_NEAR(word.xMin, expected[i].left, 0.1);
      EXPECT_NEAR(word.xMax, expected[i].right, 0.1);
      // Rows from the spacings: the text's box is the cell's, to a quarter of it.
      const double cell = expected[i].bottom - expected[i].top;
      EXPECT_NEAR(word.yMin, expected[i].top, cell / 4);
      EXPECT_NEAR(word.yMax, expected[i].bottom, cell / 4);
    }
  }
}

TEST_F(LabelPdf, APageALabelOfARun) {
  const PdfInfo info = pdfInfo(render(printedRun(3)));
  EXPECT_EQ(info.pages, 3) << info.output;
  std::vector<int> pagesOfDates;
  for (const PdfWord& word : pdfWords(scratch_ / "labels.pdf")) {
    if (word.text == "03/15/87" && word.yMin < 10) pagesOfDates.push_back(word.page);
  }
  EXPECT_EQ(pagesOfDates, (std::vector<int>{1, 2, 3}));  // each label's first line
}

TEST_F(LabelPdf, PageWidthFromTheOptionsAndLengthFromTheStream) {
  const std::string plain = "Plain text, no form length set.\r\n";
  const PdfInfo wide = pdfInfo(render(Bytes(plain.begin(), plain.end()), {.pageWidthInches = 8.5}));
  EXPECT_EQ(wide.pages, 1) << wide.output;
  EXPECT_EQ(wide.width, 612);
  EXPECT_EQ(wide.height, 792);  // 11 inches
}

TEST_F(LabelPdf, TheFontIsEmbeddedWithTheTextOfCodePage437) {
  // Ç é ░ ═ ß as code page 437 bytes.
  const Bytes stream = {0x80, ' ', 0x82, ' ', 0xB0, ' ', 0xCD, ' ', 0xE1, '\r', '\n'};
  const std::string path = render(stream);
  std::vector<std::string> texts;
  for (const PdfWord& word : pdfWords(path))
    texts.push_back(word.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Ç", "é", "░", "═", "ß"}));
  // pdffonts: name, type, encoding, then emb, sub and uni.
  const std::string fonts = pdfFonts(path);
  EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find(" yes yes yes "), std::string::npos) << fonts;
}

}  // namespace
}  // namespace tarvin::render
