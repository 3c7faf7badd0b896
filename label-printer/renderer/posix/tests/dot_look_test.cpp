// The dot look read back: the characters are separate dots where the smooth look has strokes,
// emphasized and double strike strike each dot again 1/120 inch to the right and 1/216 inch
// lower, and in the PDF every word stays searchable where the smooth look puts it, national
// characters included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label_streams.h"
#include "pdf_tools.h"
#include "png_image.h"
#include "printed_pages.h"
#include "render_file.h"
#include "scratch_directory.h"

namespace tarvin::render {
namespace {

// At 1440 pixels an inch a pixel is 1.5 units of 1/2160 inch.
constexpr int kDpi = 1440;
constexpr double kPixelsPerUnit = static_cast<double>(kDpi) / kUnitsPerInch;
// One-inch forms, so that the images stay small.
const std::string kInchForm =
    "\x1b@\x1b"
    "C" +
    std::string(1, '\0') + "\x01";

class DotLook : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  Image png(const std::string& stream, Look look) {
    std::string error;
    EXPECT_TRUE(writePages(pagesOf(stream), scratch_ / "look.png",
                           {.dotsPerInch = kDpi, .look = look}, error))
        << error;
    return readPng(scratch_ / "look-1.png");
  }

  std::vector<PdfWord> pdfWords(const Bytes& stream, Look look) {
    std::string error;
    EXPECT_TRUE(writePages(pagesOf(stream), scratch_ / "look.pdf", {.look = look}, error)) << error;
    return render::pdfWords(scratch_ / "look.pdf");
  }

  dostest::ScratchDirectory scratch_{"dotlook"};
};

// The dark stretches down the pixel column of the first cell with the most ink.
int darkStretchesDownTheStem(const Image& image) {
  const int cell = static_cast<int>(kUnitsPerInch / 10 * kPixelsPerUnit);
  const int height = static_cast<int>(kUnitsPerInch / 8 * kPixelsPerUnit);
  int stem = 0;
  int most = -1;
  for (int x = 0; x < cell; ++x) {
    int ink = 0;
    for (int y = 0; y < height; ++y)
      ink += image.at(x, y);
    if (ink > most) {
      most = ink;
      stem = x;
    }
  }
  int stretches = 0;
  bool dark = false;
  for (int y = 0; y < height; ++y) {
    const bool now = image.at(stem, y) >= 128;
    if (now && !dark) ++stretches;
    dark = now;
  }
  return stretches;
}

TEST_F(DotLook, AStrokeIsARowOfSeparateDots) {
  // A bar from the top of the cell to the descenders: one stretch of ink when smooth, one a
  // pin when printed in dots (they are 1/72 inch apart and a little smaller).
  EXPECT_EQ(darkStretchesDownTheStem(png(kInchForm + "|", Look::Smooth)), 1);
  EXPECT_GE(darkStretchesDownTheStem(png(kInchForm + "|", Look::Dots)), 6);
}

TEST_F(DotLook, EmphasizedAndDoubleStrikeStrikeEachDotAgain) {
  const int right = static_cast<int>(kUnitsPerInch / 10 * kPixelsPerUnit) + 40;
  const int bottom = static_cast<int>(kUnitsPerInch / 8 * kPixelsPerUnit) + 40;
  const Box plain = inkBox(png(kInchForm + "H", Look::Dots), 0, 0, right, bottom);
  const Box emphasized = inkBox(png(kInchForm + "\x1b"
                                                "EH",
                                    Look::Dots),
                                0, 0, right, bottom);
  const Box doubleStrike = inkBox(png(kInchForm + "\x1bGH", Look::Dots), 0, 0, right, bottom);
  ASSERT_FALSE(plain.empty());
  const double shiftRight = kUnitsPerInch / 120.0 * kPixelsPerUnit;  // 12 pixels
  const double shiftDown = kUnitsPerInch / 216.0 * kPixelsPerUnit;   // 6.7 pixels
  EXPECT_EQ(emphasized.left, plain.left);
  EXPECT_NEAR(emphasized.right, plain.right + shiftRight, 1.5);
  EXPECT_EQ(emphasized.top, plain.top);
  EXPECT_EQ(emphasized.bottom, plain.bottom);
  EXPECT_EQ(doubleStrike.left, plain.left);
  EXPECT_EQ(doubleStrike.right, plain.right);
  EXPECT_EQ(doubleStrike.top, plain.top);
  EXPECT_NEAR(doubleStrike.bottom, plain.bottom + shiftDown, 1.5);
}

TEST_F(DotLook, ThePdfKeepsEveryWordWhereTheSmoothLookHasIt) {
  ASSERT_EQ(missingPdfTools(), "");
  for (const NamedStream& label : everyLabel()) {
    SCOPED_TRACE(label.name);
    const std::vector<PdfWord> smooth = pdfWords(label.bytes, Look::Smooth);
    const std::vector<PdfWord> dots = pdfWords(label.bytes, Look::Dots);
    ASSERT_EQ(dots.size(), smooth.size());
    ASSERT_FALSE(dots.empty());
    for (size_t i = 0; i < dots.size(); ++i) {
      EXPECT_EQ(dots[i].text, smooth[i].text);
      EXPECT_NEAR(dots[i].xMin, smooth[i].xMin, 0.1);
      EXPECT_NEAR(dots[i].xMax, smooth[i].xMax, 0.1);
      EXPECT_NEAR(dots[i].yMin, smooth[i].yMin, 0.1);
      EXPECT_NEAR(dots[i].yMax, smooth[i].yMax, 0.1);
    }
  }
}

TEST_F(DotLook, NationalCharactersAreTheirOwnTextInBothLooks) {
  ASSERT_EQ(missingPdfTools(), "");
  // ESC R 2 (Germany) "[\]{|}~@", ESC R 3 (UK) "#", ESC R 5 (Sweden) "$".
  const std::string stream = "\x1bR\x02[\\]{|}~@ \x1bR\x03# \x1bR\x05$\r\n";
  for (Look look : {Look::Smooth, Look::Dots}) {
    std::vector<std::string> texts;
    for (const PdfWord& word : pdfWords(Bytes(stream.begin(), stream.end()), look))
      texts.push_back(word.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"ÄÖÜäöüß§", "£", "¤"}));
  }
}

}  // namespace
}  // namespace tarvin::render
