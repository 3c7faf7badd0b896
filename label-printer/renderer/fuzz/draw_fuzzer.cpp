// Whatever any bytes lay out draws, in either look, into a PDF and into an image of each page
// in memory. The pages are kept small (a one-inch form to begin with, a label's width, few
// characters and dots, coarse images) so that an input takes milliseconds, not the second a
// full page of dots can take; the drawing's paths are the same.
#include <array>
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

constexpr RenderLimits kLimits{.maxPages = 2, .maxCharacters = 256, .maxDotColumns = 512};
// ESC C NUL 1: a form one inch long, until the stream sets another.
constexpr std::array<uint8_t, 4> kOneInchForm = {0x1B, 'C', 0, 1};
constexpr double kPageWidthInches = 1.5;

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the look.
  const Look look = (data[0] & 1) != 0 ? Look::Dots : Look::Smooth;
  EscpPrinter printer(kLimits);
  check(printer.feed(kOneInchForm));
  printer.feed(std::span<const uint8_t>(data + 1, size - 1));
  if (printer.pages().empty()) return 0;

  std::vector<uint8_t> bytes;
  std::string error;
  check(encodePdf(printer.pages(), {.pageWidthInches = kPageWidthInches, .look = look}, bytes,
                  error));
  check(bytes.size() > 4 && std::string(bytes.begin(), bytes.begin() + 5) == "%PDF-");
  for (const Page& page : printer.pages()) {
    bytes.clear();
    check(encodePng(
        page, {.pageWidthInches = kPageWidthInches, .dotsPerInch = kMinDotsPerInch, .look = look},
        bytes, error));
    check(bytes.size() > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G');
  }
  return 0;
}
