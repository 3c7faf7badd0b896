// Labels rendered to PNG images read back: size and resolution, the ink of every line inside
// the cells the printer prints it in, what each style does to the ink, and one image a page.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "escp_printer.h"
#include "files.h"
#include "label_sheet.h"
#include "label_stock.h"
#include "label_stocks.h"
#include "label_streams.h"
#include "png_image.h"
#include "printed_pages.h"
#include "render_file.h"
#include "scratch_directory.h"
#include "sheet_encoding.h"

namespace tarvin::render {
namespace {

// Pixels per metre from the file's pHYs chunk; 0 without one.
uint32_t pixelsPerMetre(const std::string& path) {
  const std::string bytes = dostest::readFile(path);
  const size_t at = bytes.find("pHYs");
  if (at == std::string::npos || at + 8 > bytes.size()) return 0;
  uint32_t value = 0;
  for (size_t i = at + 4; i < at + 8; ++i)
    value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

int64_t inkTotal(const Image& image) {
  int64_t total = 0;
  for (uint8_t darkness : image.ink)
    total += darkness;
  return total;
}

class LabelPng : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  // Renders `stream` to images and reads back the first.
  Image render(const Bytes& stream, const RenderOptions& options = {}) {
    std::string error;
    EXPECT_TRUE(writePages(pagesOf(stream), scratch_ / "label.png", options, error)) << error;
    return readPng(scratch_ / "label-1.png");
  }
  Image render(const std::string& stream, const RenderOptions& options = {}) {
    return render(Bytes(stream.begin(), stream.end()), options);
  }

  dostest::ScratchDirectory scratch_{"render"};
};

TEST_F(LabelPng, LabelStockAtTheChosenResolution) {
  struct Case {
    int dpi;
    int width;
    int height;
    uint32_t perMetre;
  };
  for (const Case& c : {Case{300, 1050, 300, 11811}, Case{72, 252, 72, 2835}}) {
    SCOPED_TRACE(c.dpi);
    const Image image = render(printedSampleLabel(), {.dotsPerInch = c.dpi});
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(pixelsPerMetre(scratch_ / "label-1.png"), c.perMetre);
  }
}

TEST_F(LabelPng, InkOfEveryLineFillsItsCellsAndNothingElse) {
  constexpr int kDpi = 300;
  const double pixelsPerUnit = static_cast<double>(kDpi) / kUnitsPerInch;
  for (const NamedStream& label : everyLabel()) {
    SCOPED_TRACE(label.name);
    EscpPrinter printer;
    printer.feed(label.bytes);
    const Page& page = printer.pages().at(0);
    const Image image = render(label.bytes, {.dotsPerInch = kDpi});
    ASSERT_EQ(image.height, kDpi);
    for (const GlyphRun& run : page.runs) {
      const std::string_view text = page.textOf(run);
      const size_t first = text.find_first_not_of(' ');
      if (first == std::string_view::npos) continue;
      const size_t last = text.find_last_not_of(' ');
      SCOPED_TRACE(std::string(text));
      const double left = (run.x + static_cast<double>(first) * run.advance) * pixelsPerUnit;
      const double right = (run.x + static_cast<double>(last + 1) * run.advance) * pixelsPerUnit;
      const double top = run.top * pixelsPerUnit;
      const double bottom = (run.top + run.height) * pixelsPerUnit;
      // The line's band, a character wider on each side.
      const double character = run.advance * pixelsPerUnit;
      const Box box = inkBox(image, static_cast<int>(left - character), static_cast<int>(top),
                             static_cast<int>(right + character), static_cast<int>(bottom + 1));
      ASSERT_FALSE(box.empty());
      EXPECT_NEAR(box.left, left, character / 3);
      EXPECT_NEAR(box.right + 1, right, character / 3);
      // Legible: a character's ink stands most of the cell's height.
      EXPECT_GE(box.height(), (bottom - top) * 0.6);
    }
    // No ink outside the lines' cells (give or take a pixel).
    int stray = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (image.at(x, y) < 128) continue;
        bool inCell = false;
        for (const GlyphRun& run : page.runs) {
          inCell = inCell || (x + 1 >= run.x * pixelsPerUnit &&
                              x <= (run.x + run.count * run.advance) * pixelsPerUnit &&
                              y + 1 >= run.top * pixelsPerUnit &&
                              y <= (run.top + run.height) * pixelsPerUnit);
        }
        stray += inCell ? 0 : 1;
      }
    }
    EXPECT_EQ(stray, 0);
  }
}

TEST_F(LabelPng, EachStyleChangesTheInkAsOnPaper) {
  const std::string esc = "\x1b";
  const std::string inchForm = esc + "C" + std::string(1, '\0') + "\x01";
  const Image plain = render(inchForm + "XXXX\r\n");
  const Box plainBox = inkBox(plain, 0, 0, plain.width, plain.height);
  ASSERT_FALSE(plainBox.empty());

  const Image bold = render(inchForm + esc + "EXXXX\r\n");
  EXPECT_GT(inkTotal(bold), inkTotal(plain) * 5 / 4) << "emphasized prints heavier";
  const Image doubleStrike = render(inchForm + esc + "GXXXX\r\n");
  EXPECT_GT(inkTotal(doubleStrike), inkTotal(plain) * 5 / 4) << "double strike prints heavier";

  const Box wide = inkBox(render(inchForm + "\x0eXXXX\r\n"), 0, 0, plain.width, plain.height);
  EXPECT_NEAR(wide.width(), 2 * plainBox.width(), 4) << "double width";
  const Box condensed = inkBox(render(inchForm + "\x0fXXXX\r\n"), 0, 0, plain.width, plain.height);
  EXPECT_NEAR(condensed.width(), plainBox.width() * 7 / 12.0, 4) << "condensed";

  const Box underlined =
      inkBox(render(inchForm + esc + "-1XXXX\r\n"), 0, 0, plain.width, plain.height);
  EXPECT_GT(underlined.bottom, plainBox.bottom + 2) << "underline below the letters";
  EXPECT_GE(underlined.width(), 4 * 300 / 10 - 2) << "under the whole cells";

  // Scripts: half as tall, in the lower or upper half of the line's 1/8 inch (37.5 pixels).
  const Box subscript =
      inkBox(render(inchForm + esc + "S1XXXX\r\n"), 0, 0, plain.width, plain.height);
  const Box superscript =
      inkBox(render(inchForm + esc + "S0XXXX\r\n"), 0, 0, plain.width, plain.height);
  EXPECT_NEAR(subscript.height(), plainBox.height() / 2.0, 2);
  EXPECT_NEAR(superscript.height(), plainBox.height() / 2.0, 2);
  EXPECT_GE(subscript.top, 18) << "subscript in the lower half";
  EXPECT_LE(subscript.bottom, 38);
  EXPECT_LE(superscript.bottom, 19) << "superscript in the upper half";

  // Italic: the top of an upright stroke stands right of its foot.
  const Image italic = render(inchForm + esc + "4|\r\n");
  const Image upright = render(inchForm + "|\r\n");
  const Box italicBox = inkBox(italic, 0, 0, italic.width, italic.height);
  const Box uprightBox = inkBox(upright, 0, 0, upright.width, upright.height);
  const Box italicTop = inkBox(italic, 0, italicBox.top, italic.width, italicBox.top + 3);
  const Box italicFoot =
      inkBox(italic, 0, italicBox.bottom - 2, italic.width, italicBox.bottom + 1);
  EXPECT_GT(italicTop.left, italicFoot.left + 3);
  EXPECT_GT(italicBox.width(), uprightBox.width() + 3);
}

TEST_F(LabelPng, AnImageAPageAndOnlyThoseAskedFor) {
  EscpPrinter printer;
  printer.feed(printedRun(3));
  const std::string path = scratch_ / "run.png";
  std::string error;
  ASSERT_TRUE(writePages(printer.pages(), path, {}, error)) << error;
  for (const char* name : {"run-1.png", "run-2.png", "run-3.png"})
    EXPECT_EQ(readPng(scratch_ / name).width, 1050) << name;
  EXPECT_FALSE(std::filesystem::exists(path));

  std::filesystem::remove(scratch_ / "run-1.png");
  std::filesystem::remove(scratch_ / "run-3.png");
  ASSERT_TRUE(writePages(printer.pages(), path, {}, error, 2)) << error;
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "run-1.png"));
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "run-3.png"));
}

TEST_F(LabelPng, AnImageTooLargeIsRefused) {
  // A 22-inch form 14 inches wide at 1200 dpi: 16800 by 26400 pixels.
  const std::string stream =
      "\x1b"
      "C" +
      std::string(1, '\0') +
      "\x16"
      "X";
  std::string error;
  EXPECT_FALSE(writePages(pagesOf(stream), scratch_ / "big.png",
                          {.pageWidthInches = 14, .dotsPerInch = 1200}, error));
  EXPECT_EQ(error, scratch_ / "big-1.png" +
                       ": a page of 16800 by 26400 pixels is too large an image; use fewer dots "
                       "per inch");
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "big-1.png"));
}

// Sheets drawn at 72 dpi, a pixel a point: the ink of each label inside the label's place in
// its cell, nothing in the cells before the start, and a roll's label turned along it.
TEST_F(LabelPng, LabelsOnASheetOrRollInkOnlyTheirPlaces) {
  const LabelStock sheet = avery5161();
  const LabelStock roll = brotherDk1201();

  EscpPrinter printer;
  printer.feed(printedRun(3));
  const RenderOptions options{.dotsPerInch = 72};
  std::string error;
  const SheetPlan onSheet = planSheets(sheet, labelSizesOf(printer.pages(), options), 2, false);
  ASSERT_TRUE(writeSheets(printer.pages(), sheet, onSheet, scratch_ / "sheet.png", options, error))
      << error;
  const Image image = readPng(scratch_ / "sheet-1.png");
  ASSERT_EQ(image.width, 612);
  ASSERT_EQ(image.height, 792);
  EXPECT_TRUE(inkBox(image, 0, 0, 612, 36).empty());    // the top margin
  EXPECT_TRUE(inkBox(image, 0, 36, 306, 108).empty());  // cell 1, before the start
  // Cells 2, 3 and 4 hold the labels: ink inside 252 x 72 pt at the cell's margin.
  const int cells[][2] = {{317, 36}, {16, 108}, {317, 108}};
  for (const auto& cell : cells) {
    const Box box = inkBox(image, cell[0] - 6, cell[1], cell[0] + 270, cell[1] + 72);
    EXPECT_FALSE(box.empty()) << cell[0] << "," << cell[1];
    EXPECT_GE(box.left, cell[0] - 1);
    EXPECT_LE(box.right, cell[0] + 252);
  }
  EXPECT_TRUE(inkBox(image, 0, 180, 612, 792).empty());  // rows 3 to 10

  const SheetPlan onRoll = planSheets(roll, labelSizesOf(printer.pages(), options), 1, false);
  ASSERT_TRUE(writeSheets(printer.pages(), roll, onRoll, scratch_ / "roll.png", options, error))
      << error;
  const Image turned = readPng(scratch_ / "roll-3.png");
  ASSERT_EQ(turned.width, 82);
  ASSERT_EQ(turned.height, 255);
  // The label's 72 pt run across the roll between 5 pt from each edge, its 252 pt along it;
  // its first line, at its top, is at the right.
  const Box box = inkBox(turned, 0, 0, 82, 255);
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, 5);
  EXPECT_LE(box.right, 77);
  EXPECT_GT(box.height(), 180);
  EXPECT_FALSE(inkBox(turned, 70, 0, 77, 255).empty());
}

}  // namespace
}  // namespace tarvin::render
