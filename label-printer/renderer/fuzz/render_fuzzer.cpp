// Any bytes, fed in pieces of any size, lay out as pages within the limits or stop with a
// reason, and whatever was laid out draws into a PDF and an image in memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "escp_printer.h"
#include "page_encoding.h"

namespace {

using namespace tarvin::render;

// Small limits keep every input quick to draw; the layout's own paths are the same.
constexpr RenderLimits kLimits{.maxPages = 8, .maxCharacters = 2048, .maxDotColumns = 2048};

void check(bool holds) {
  if (!holds) std::abort();
}

void checkPages(const EscpPrinter& printer) {
  check(printer.pages().size() <= kLimits.maxPages);
  size_t characters = 0;
  size_t columns = 0;
  for (const Page& page : printer.pages()) {
    check(page.length > 0 && page.length <= 22 * kUnitsPerInch);
    size_t next = 0;
    for (const GlyphRun& run : page.runs) {
      check(run.first == next && run.count > 0);
      next += run.count;
      check(run.width > 0 && run.advance >= run.width && run.x >= 0 && run.top >= 0);
      // Full, half for scripts, twice in double height, and scripts in double height.
      check(run.height == kLineHeight || run.height == kLineHeight / 2 ||
            run.height == 2 * kLineHeight);
    }
    check(next == page.text.size());
    characters += next;
    size_t nextColumn = 0;
    for (const DotBand& band : page.bands) {
      check(band.first == nextColumn && band.count > 0 && band.pitch > 0);
      check(band.x >= 0 && band.top >= 0);
      // Blank columns at the ends are never kept.
      check(page.columns[band.first] != 0 && page.columns[band.first + band.count - 1] != 0);
      nextColumn += band.count;
    }
    check(nextColumn == page.columns.size());
    columns += nextColumn;
  }
  check(characters <= kLimits.maxCharacters);
  check(columns <= kLimits.maxDotColumns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the stream is split in two and, from 0xC0 up, that the pages
  // are drawn too (drawing is slow enough to hide the layout's paths if done every time), from
  // 0xF0 up in the dot look, slower still.
  const std::span<const uint8_t> stream(data + 1, size - 1);
  const size_t split = stream.empty() ? 0 : data[0] % (stream.size() + 1);
  EscpPrinter printer(kLimits);
  const bool first = printer.feed(stream.first(split));
  const bool second = printer.feed(stream.subspan(split));
  check(first || !second);  // once refused, refused for good
  check(second == printer.error().empty());
  checkPages(printer);
  if (data[0] < 0xC0 || printer.pages().empty()) return 0;

  const Look look = data[0] >= 0xF0 ? Look::Dots : Look::Smooth;
  std::vector<uint8_t> bytes;
  std::string error;
  check(encodePdf(printer.pages(), {.look = look}, bytes, error));
  check(bytes.size() > 4 && bytes[0] == '%');
  bytes.clear();
  check(encodePng(printer.pages().front(), {.dotsPerInch = 40, .look = look}, bytes, error));
  return 0;
}
