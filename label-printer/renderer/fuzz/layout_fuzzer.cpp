// Any bytes, fed in pieces of any size, lay out as pages within the limits or stop with a
// reason. Drawing the pages has a target of its own (draw_fuzzer.cpp): it is slow enough to
// hide the layout's paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "escp_printer.h"

namespace {

using namespace tarvin::render;

// Small limits keep every input quick; the layout's own paths are the same.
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
  // The first byte chooses where the stream is split in two.
  const std::span<const uint8_t> stream(data + 1, size - 1);
  const size_t split = stream.empty() ? 0 : data[0] % (stream.size() + 1);
  EscpPrinter printer(kLimits);
  const bool first = printer.feed(stream.first(split));
  const bool second = printer.feed(stream.subspan(split));
  check(first || !second);  // once refused, refused for good
  check(second == printer.error().empty());
  checkPages(printer);
  return 0;
}
