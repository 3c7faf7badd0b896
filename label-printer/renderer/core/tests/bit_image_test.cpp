// Bit images in the page model: where each command's columns land, at which pitch, with
// which pins fired; the head after them; the right margin, blank images, streams cut inside
// the data and the limit on columns.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "escp_printer.h"
#include "stream_bytes.h"

namespace tarvin::render {
namespace {

constexpr int32_t kInch = kUnitsPerInch;

// A band as the test states it: its place and pitch and each column's pins, bit k pin k
// from the top.
struct Band {
  int32_t x;
  int32_t top;
  int32_t pitch;
  std::vector<uint16_t> columns;
  bool operator==(const Band&) const = default;
};

// GoogleTest finds this by the argument's type and uses it to show bands when a comparison fails,
// so it must stay in Band's namespace.
void PrintTo(const Band& b, std::ostream* out) {
  *out << "{x " << b.x << ", top " << b.top << ", pitch " << b.pitch << ", columns";
  for (uint16_t c : b.columns)
    *out << " " << c;
  *out << "}";
}

// Puts the bands of all pages in one list, in page order, without saying which page each came
// from. The columns are copied out of the page's shared vector, so a Band stays valid after its
// printer is gone.
std::vector<Band> bandsOf(const EscpPrinter& printer) {
  std::vector<Band> bands;
  for (const Page& page : printer.pages()) {
    for (const DotBand& band : page.bands) {
      const auto columns = page.columnsOf(band);
      bands.push_back({band.x, band.top, band.pitch, {columns.begin(), columns.end()}});
    }
  }
  return bands;
}

// Each row goes to a fresh printer, so no margin, spacing or ESC ? setting leaks into the next.
// The expected pitch is 2160 / dpi: 36 units at 60 dpi, 9 at 240. The pins come out in the reverse
// bit order of the data, as the top pin is the data's high bit but bit 0 of the mask: 0x40 becomes
// 0x002. With ESC ^ the bytes 0x01 0xFF give 0x080 for pin 7 and 0x100 for the ninth pin, together
// 0x180.
TEST(BitImage, EachCommandFiresItsPinsAtItsDensity) {
  struct Case {
    const char* what;
    std::string stream;
    std::vector<Band> bands;
  };
  // Kept apart from the command letter because a hex escape takes in the hex digits after it:
  // "\x1b" and "3" in one literal would be read as a single number. In the rows below, ESC J 1 is
  // 2160 / 216 = 10 units and ESC 3 24 makes lines of 240. ESC Q 1 sets the margin one pica
  // character, 216 units, from the left, so 6 of the 8 columns of 36 units are printed.
  const std::string esc = "\x1b";
  // 0x80 fires the top pin (0), 0x01 pin 7; pin 8 only through ESC ^.
  const Case cases[] = {
      {"ESC K: 60 dpi", esc + "K" + bytes({2, 0, 0x80, 0x01}), {{0, 0, 36, {0x001, 0x080}}}},
      {"ESC L: 120 dpi", esc + "L" + bytes({1, 0, 0xFF}), {{0, 0, 18, {0x0FF}}}},
      {"ESC Y: 120 dpi", esc + "Y" + bytes({1, 0, 0x81}), {{0, 0, 18, {0x081}}}},
      {"ESC Z: 240 dpi", esc + "Z" + bytes({1, 0, 0x40}), {{0, 0, 9, {0x002}}}},
      {"ESC * 0: 60 dpi", esc + "*" + bytes({0, 1, 0, 1}), {{0, 0, 36, {0x080}}}},
      {"ESC * 1: 120 dpi", esc + "*" + bytes({1, 1, 0, 1}), {{0, 0, 18, {0x080}}}},
      {"ESC * 2: 120 dpi", esc + "*" + bytes({2, 1, 0, 1}), {{0, 0, 18, {0x080}}}},
      {"ESC * 3: 240 dpi", esc + "*" + bytes({3, 1, 0, 1}), {{0, 0, 9, {0x080}}}},
      {"ESC * 4: 80 dpi", esc + "*" + bytes({4, 1, 0, 1}), {{0, 0, 27, {0x080}}}},
      {"ESC * 5: 72 dpi", esc + "*" + bytes({5, 1, 0, 1}), {{0, 0, 30, {0x080}}}},
      {"ESC * 6: 90 dpi", esc + "*" + bytes({6, 1, 0, 1}), {{0, 0, 24, {0x080}}}},
      {"ESC ^ 0: 9 pins at 60 dpi, the ninth in bit 7 of the second byte",
       esc + "^" + bytes({0, 2, 0, 0x80, 0x7F, 0x00, 0x80}),
       {{0, 0, 36, {0x001, 0x100}}}},
      {"ESC ^ 1: 120 dpi", esc + "^" + bytes({1, 1, 0, 0x01, 0xFF}), {{0, 0, 18, {0x180}}}},
      {"ESC ? K 3: ESC K at 240 dpi",
       esc + "?K" + bytes({3}) + esc + "K" + bytes({1, 0, 1}),
       {{0, 0, 9, {0x080}}}},
      {"ESC ? Z 5: ESC Z at 72 dpi",
       esc + "?Z" + bytes({5}) + esc + "Z" + bytes({1, 0, 1}),
       {{0, 0, 30, {0x080}}}},
      {"ESC ? with a mode not 9-pin: unchanged",
       esc + "?K" + bytes({32}) + esc + "K" + bytes({1, 0, 1}),
       {{0, 0, 36, {0x080}}}},
      {"ESC @ sets ESC ? back",
       esc + "?K" + bytes({3}) + esc + "@" + esc + "K" + bytes({1, 0, 1}),
       {{0, 0, 36, {0x080}}}},
      {"after characters, at the print position",
       "AB" + esc + "K" + bytes({1, 0, 1}),
       {{kInch / 5, 0, 36, {0x080}}}},
      {"the next image follows the last",
       esc + "K" + bytes({1, 0, 1}) + esc + "L" + bytes({1, 0, 2}),
       {{0, 0, 36, {0x080}}, {36, 0, 18, {0x040}}}},
      {"ESC J moves the next band down n/216 inch",
       esc + "K" + bytes({1, 0, 1}) + "\r" + esc + "J" + bytes({1}) + esc + "K" + bytes({1, 0, 1}),
       {{0, 0, 36, {0x080}}, {0, 10, 36, {0x080}}}},
      {"a line feed: a line of the spacing down, at the left margin",
       esc + "3" + bytes({24}) + esc + "K" + bytes({1, 0, 1}) + "\n" + esc + "K" + bytes({1, 0, 1}),
       {{0, 0, 36, {0x080}}, {0, 240, 36, {0x080}}}},
      {"blank columns at either end are left out",
       esc + "K" + bytes({4, 0, 0, 1, 0, 0}),
       {{36, 0, 36, {0x080}}}},
      {"blank columns between stay",
       esc + "K" + bytes({3, 0, 1, 0, 1}),
       {{0, 0, 36, {0x080, 0, 0x080}}}},
      {"a blank image prints nothing", esc + "K" + bytes({3, 0, 0, 0, 0}), {}},
      {"columns beyond the right margin are not printed",
       esc + "Q" + bytes({1}) + esc + "K" + bytes({8, 0, 1, 1, 1, 1, 1, 1, 1, 1}),
       {{0, 0, 36, {0x080, 0x080, 0x080, 0x080, 0x080, 0x080}}}},
      {"24-pin modes are not printed", esc + "*" + bytes({32, 1, 0, 1, 1, 1}), {}},
      {"a stream cut inside the data prints nothing of that image",
       esc + "K" + bytes({3, 0, 1, 1}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EscpPrinter printer;
    // Blank images, modes that are not printed and cut streams count as success too; an empty band
    // list is their whole effect.
    EXPECT_TRUE(printer.feed(asBytes(c.stream)));
    EXPECT_EQ(bandsOf(printer), c.bands);
  }
}

// The printer has to carry a half-read command or column over from one feed to the next. The
// splits run from 0 to the full size, so one of the two parts is also empty at either end.
TEST(BitImage, ImageDataSplitAnywhereGivesTheSameBands) {
  // Three columns of two bytes, then two of one byte. The 0x1B in the second image is the value of
  // ESC, but must be read as pins and not begin a command.
  const std::string stream = "\x1b^" + bytes({1, 3, 0, 0xFF, 0x80, 0x0F, 0x00, 0xF0, 0x80}) +
                             "\x1b*" + bytes({4, 2, 0, 0x1B, 0x0C});
  EscpPrinter whole;
  ASSERT_TRUE(whole.feed(asBytes(stream)));
  // Makes sure that the loop does not merely compare empty lists.
  ASSERT_EQ(bandsOf(whole).size(), 2u);
  for (size_t split = 0; split <= stream.size(); ++split) {
    SCOPED_TRACE(split);
    EscpPrinter printer;
    printer.feed(asBytes(std::string_view(stream).substr(0, split)));
    printer.feed(asBytes(std::string_view(stream).substr(split)));
    EXPECT_EQ(bandsOf(printer), bandsOf(whole));
  }
}

TEST(BitImage, AnImageMakesAPageAndTextFollowsAfterIt) {
  EscpPrinter printer;
  // 60 columns at 60 dpi move the head exactly one inch, where the X must then stand. With 0xFF in
  // each column none is blank, so none is left out of the page.
  ASSERT_TRUE(printer.feed(asBytes("\x1bK" + bytes({60, 0}) + std::string(60, '\xff') + "X")));
  ASSERT_EQ(printer.pages().size(), 1u);
  EXPECT_EQ(printer.pages()[0].runs.at(0).x, kInch);
  EXPECT_EQ(printer.pages()[0].columns.size(), 60u);
}

// The first image uses 60 of the 100 columns allowed. The second would make 120, so feed fails and
// none of its columns is kept: the count stays at 60 rather than being filled up to 100.
TEST(BitImage, PastTheLimitOfColumnsTheRestIsIgnored) {
  EscpPrinter printer(RenderLimits{.maxPages = 10, .maxCharacters = 10, .maxDotColumns = 100});
  const std::string band = "\x1bZ" + bytes({60, 0}) + std::string(60, '\x01') + "\r\n";
  EXPECT_TRUE(printer.feed(asBytes(band)));
  EXPECT_FALSE(printer.feed(asBytes(band)));
  EXPECT_EQ(printer.error(), "more than 100 bit-image columns to print");
  ASSERT_EQ(printer.pages().size(), 1u);
  EXPECT_EQ(printer.pages()[0].columns.size(), 60u);
}

}  // namespace
}  // namespace tarvin::render
