// Collects what is printed into pages, one per form. A form becomes a page when something is
// printed on it; forms fed out blank only count until something is printed after them (then
// they are blank pages between, as on paper), so a stream of form feeds costs nothing. The
// pages and characters held are capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "page_model.h"

namespace tarvin::render {

struct RenderLimits {
  size_t maxPages = 10000;
  size_t maxCharacters = 4000000;
  // Bit-image columns with ink: a full page at 240 by 216 dots per inch is about 600,000.
  size_t maxDotColumns = 4000000;
};

// Where and how the next character goes: a run's geometry and style without its text.
struct CharacterCell {
  int32_t x;
  int32_t top;
  int32_t width;
  int32_t advance;
  int32_t height;
  uint16_t style;
  uint8_t characterSet = 0;
  bool letterQuality = false;
};

class PageBuilder {
 public:
  PageBuilder(RenderLimits limits, int32_t length) : limits_(limits), length_(length) {}

  // Puts `character` on the current form; false (and error() set) when a limit would be passed.
  bool add(uint8_t character, const CharacterCell& cell);
  // Puts a bit image's columns (pin masks) on the current form at `band`'s place; blank
  // columns at either end are left out, and a blank image prints nothing. False (and error()
  // set) when a limit would be passed.
  bool addBand(DotBand band, std::span<const uint16_t> columns);
  // The current form is fed out; `length` is the form length in effect.
  void endForm(int32_t length);
  // The form length changed while the current form is being printed.
  void setLength(int32_t length);

  const std::vector<Page>& pages() const { return pages_; }
  // True when the last page is the form being printed, which may still get more.
  bool lastPageOpen() const { return currentIsPage_; }
  const std::string& error() const { return error_; }

 private:
  bool openPage();

  RenderLimits limits_;
  std::vector<Page> pages_;
  bool currentIsPage_ = false;
  int32_t length_ = 0;  // of the current form
  size_t characters_ = 0;
  size_t dotColumns_ = 0;
  // Blank forms fed out since the last page: their lengths, the same ones counted together.
  std::vector<std::pair<int32_t, size_t>> blankForms_;
  size_t blankCount_ = 0;
  std::string error_;
};

}  // namespace tarvin::render
