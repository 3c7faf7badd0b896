// Bit images as Ghostscript's 9-pin drivers print a small picture: every dot the stream fires,
// worked out here from the command set itself, is in the page model where the printer puts
// it and nowhere else, and shows as ink in the PNG.
#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "escp_printer.h"
#include "files.h"
#include "png_image.h"
#include "printed_pages.h"
#include "program_run.h"
#include "render_file.h"
#include "scratch_directory.h"

namespace tarvin::render {
namespace {

// Units of 1/2160 inch, as the page model.
constexpr int32_t kInch = 2160;
constexpr int32_t kPin = kInch / 72;
constexpr int32_t kPica = kInch / 10;

struct Dot {
  size_t page;  // from 1
  int32_t x;    // the dot's top left
  int32_t y;
  auto operator<=>(const Dot&) const = default;
};

// The dots a stream of the commands these drivers send fires, from the command set: ESC @,
// ESC P, ESC l and ESC Q (margins in pica columns), CR, FF, ESC J n (n/216 inch), ESC D with
// HT (stops in pica columns from the left margin), and the bit images ESC K, L, Y, Z (60,
// 120, 120 and 240 dots per inch) and ESC * m (modes 0 to 6: 60, 120, 120, 240, 80, 72, 90),
// one byte a column, bit 7 the top pin, pins 1/72 inch apart. Anything else is a problem.
std::set<Dot> dotsOfStream(const std::string& s, std::string& problem) {
  std::set<Dot> dots;
  size_t page = 1;
  int32_t x = 0, y = 0, left = 0, right = 80 * kPica;
  std::vector<int32_t> stops;
  auto byte = [&](size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; };
  auto image = [&](int dotsPerInch, size_t columns, size_t at) {
    const int32_t pitch = kInch / dotsPerInch;
    for (size_t c = 0; c < columns; ++c, x += pitch) {
      if (x + pitch > right) continue;  // beyond the right margin nothing prints
      for (int pin = 0; pin < 8; ++pin) {
        if ((byte(at + c) & (0x80 >> pin)) != 0) dots.insert({page, x, y + pin * kPin});
      }
    }
  };
  for (size_t i = 0; i < s.size() && problem.empty();) {
    const uint8_t b = byte(i);
    if (b == '\r') {
      x = left;
      ++i;
    } else if (b == '\f') {
      ++page;
      x = left;
      y = 0;
      ++i;
    } else if (b == '\t') {
      for (int32_t stop : stops) {
        if (left + stop > x) {
          x = left + stop;
          break;
        }
      }
      ++i;
    } else if (b != 0x1B) {
      problem = "byte " + std::to_string(b) + " at " + std::to_string(i);
    } else {
      const char code = static_cast<char>(byte(i + 1));
      if (code == '@') {
        x = left = 0;
        right = 80 * kPica;
        stops.clear();
        i += 2;
      } else if (code == 'P') {
        i += 2;
      } else if (code == 'l' || code == 'Q') {
        (code == 'l' ? left : right) = byte(i + 2) * kPica;
        i += 3;
      } else if (code == 'J') {
        y += byte(i + 2) * kInch / 216;
        i += 3;
      } else if (code == 'D') {
        stops.clear();
        for (i += 2; byte(i) != 0; ++i)
          stops.push_back(byte(i) * kPica);
        ++i;
      } else if (code == 'K' || code == 'L' || code == 'Y' || code == 'Z') {
        const int dpi = code == 'K' ? 60 : code == 'Z' ? 240 : 120;
        const size_t columns = byte(i + 2) | byte(i + 3) << 8;
        image(dpi, columns, i + 4);
        i += 4 + columns;
      } else if (code == '*' && byte(i + 2) <= 6) {
        constexpr int kDensity[] = {60, 120, 120, 240, 80, 72, 90};
        const size_t columns = byte(i + 3) | byte(i + 4) << 8;
        image(kDensity[byte(i + 2)], columns, i + 5);
        i += 5 + columns;
      } else {
        problem = "ESC " + std::to_string(byte(i + 1)) + " at " + std::to_string(i);
      }
    }
  }
  return dots;
}

std::set<Dot> dotsOfPages(const std::vector<Page>& pages) {
  std::set<Dot> dots;
  for (size_t p = 0; p < pages.size(); ++p) {
    for (const DotBand& band : pages[p].bands) {
      const auto columns = pages[p].columnsOf(band);
      for (size_t c = 0; c < columns.size(); ++c) {
        for (int pin = 0; pin < 16; ++pin) {
          if ((columns[c] & (1u << pin)) != 0)
            dots.insert(
                {p + 1, band.x + static_cast<int32_t>(c) * band.pitch, band.top + pin * kPin});
        }
      }
    }
  }
  return dots;
}

// A 3 by 2 inch picture: bars, a disc and a diagonal line, so that columns of every pattern
// and bands of every height occur.
constexpr const char* kPicture =
    "%!PS\n"
    "0 setgray 18 100 60 30 rectfill 90 20 8 110 rectfill\n"
    "150 70 40 0 360 arc fill\n"
    "4 setlinewidth 10 10 moveto 200 135 lineto stroke\n"
    "showpage\n";

class GhostscriptGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GHOSTSCRIPT_TOOL)) GTEST_SKIP() << "Ghostscript (gs) is missing";
    ASSERT_FALSE(scratch_.path().empty());
    ASSERT_TRUE(dostest::writeFile(scratch_ / "picture.ps", kPicture));
  }

  // The stream the driver makes of the picture.
  std::string printed(const std::string& device, const std::string& resolution) {
    std::vector<std::string> arguments{"-q",
                                       "-dSAFER",
                                       "-dNOPAUSE",
                                       "-dBATCH",
                                       "-sDEVICE=" + device,
                                       "-dDEVICEWIDTHPOINTS=216",
                                       "-dDEVICEHEIGHTPOINTS=144",
                                       "-dFIXEDMEDIA",
                                       "-sOutputFile=" + (scratch_ / "picture.prn")};
    if (!resolution.empty()) arguments.push_back(resolution);
    arguments.push_back(scratch_ / "picture.ps");
    const dostest::ProgramRun run =
        dostest::runProgram({.program = GHOSTSCRIPT_TOOL, .arguments = arguments});
    EXPECT_EQ(run.status, 0) << run.errors;
    return dostest::readFile(scratch_ / "picture.prn");
  }

  dostest::ScratchDirectory scratch_{"gsgraphics"};
};

TEST_F(GhostscriptGraphics, EveryDotOfEveryDriverLandsWhereTheStreamFiresIt) {
  struct Case {
    const char* device;
    const char* resolution;
  };
  for (const Case& c : {Case{"epson", "-r60x72"}, Case{"epson", "-r120x72"},
                        Case{"epson", "-r240x72"}, Case{"eps9mid", ""}, Case{"eps9high", ""}}) {
    SCOPED_TRACE(std::string(c.device) + " " + c.resolution);
    const std::string stream = printed(c.device, c.resolution);
    std::string problem;
    const std::set<Dot> expected = dotsOfStream(stream, problem);
    ASSERT_EQ(problem, "") << "a command this test does not know";
    ASSERT_GT(expected.size(), 1000u);

    EscpPrinter printer;
    ASSERT_TRUE(printer.feed({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()}));
    const std::set<Dot> rendered = dotsOfPages(printer.pages());
    EXPECT_EQ(rendered.size(), expected.size());
    std::vector<Dot> missing;
    std::vector<Dot> extra;
    std::set_difference(expected.begin(), expected.end(), rendered.begin(), rendered.end(),
                        std::back_inserter(missing));
    std::set_difference(rendered.begin(), rendered.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first at x " << missing[0].x
                                 << " y " << missing[0].y;
    EXPECT_TRUE(extra.empty()) << extra.size() << " extra, first at x " << extra[0].x << " y "
                               << extra[0].y;
  }
}

// At 216 pixels an inch a pixel is 10 units: the middle of each dot is dark, and a pixel no
// dot's disc (1/72 inch across) comes near is blank.
TEST_F(GhostscriptGraphics, ThePngShowsEachDotAndNothingBetween) {
  const std::string stream = printed("eps9high", "");
  std::string problem;
  const std::set<Dot> dots = dotsOfStream(stream, problem);
  ASSERT_EQ(problem, "");
  std::string error;
  ASSERT_TRUE(writePages(pagesOf(stream), scratch_ / "picture.png", {.dotsPerInch = 216}, error))
      << error;
  const Image image = readPng(scratch_ / "picture-1.png");
  ASSERT_EQ(image.width, 3 * 216 + 108);  // the default 3.5 inch paper
  size_t checked = 0;
  for (const Dot& dot : dots) {
    if (dot.page != 1 || ++checked % 5 != 0) continue;
    const int px = (dot.x + kPin / 2) / 10;
    const int py = (dot.y + kPin / 2) / 10;
    ASSERT_LT(py, image.height);
    EXPECT_GT(image.at(px, py), 128) << "dot at x " << dot.x << " y " << dot.y;
  }
  size_t blank = 0;
  for (int32_t y = 0; y < 2 * kInch; y += 50) {
    for (int32_t x = 0; x < 3 * kInch; x += 50) {
      // A dot touches the pixel [x, x + 10) when its left edge is within 30 units before it.
      const auto near = dots.lower_bound({1, x - 40, y - 40});
      bool touched = false;
      for (auto it = near; it != dots.end() && it->page == 1 && it->x <= x + 20 && !touched; ++it)
        touched = it->y >= y - 40 && it->y <= y + 20;
      if (touched) continue;
      ++blank;
      EXPECT_LT(image.at(x / 10, y / 10), 16) << "blank at x " << x << " y " << y;
    }
  }
  EXPECT_GT(blank, 500u);
}

}  // namespace
}  // namespace tarvin::render
