// The printed forms as the printer would lay them on paper: each form a page holding runs of
// characters at their positions. Every length is in units of 1/2160 inch, in which the
// printer's vertical steps (1/216 inch) and horizontal steps (1/720 inch and coarser) are all
// whole numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvin::render {

inline constexpr int32_t kUnitsPerInch = 2160;

// What a run's characters look like, beyond their cell.
enum Style : uint16_t {
  StyleEmphasized = 1 << 0,
  StyleDoubleStrike = 1 << 1,
  StyleUnderline = 1 << 2,
  StyleItalic = 1 << 3,
  StyleDoubleWidth = 1 << 4,
  StyleCondensed = 1 << 5,
  StyleSubscript = 1 << 6,
  StyleSuperscript = 1 << 7,
  StyleDoubleHeight = 1 << 8,
  StyleProportional = 1 << 9,  // drawn with the proportional face, as wide as its cell
};

// Characters printed one after another on one line in one style. Character i occupies the
// cell from x + i * advance, `width` wide, from `top` down, `height` high.
struct GlyphRun {
  int32_t x;        // from the left edge of the paper
  int32_t top;      // from the top of the form
  int32_t width;    // of one character: the pitch, doubled in double width
  int32_t advance;  // from one character to the next: the width and any extra spacing
  int32_t height;   // of the cell: a full line's 9 dots, half for scripts, twice in double height
  uint16_t style;   // Style bits
  uint32_t first;   // the characters are Page::text[first, first + count)
  uint32_t count;
  uint8_t characterSet = 0;    // the national set of ESC R (national_sets.h)
  bool letterQuality = false;  // ESC x 1: more dots to a character in the dot look
};

// The print head's pins are 1/72 inch apart; pin 0 is the top one.
inline constexpr int32_t kPinSpacing = kUnitsPerInch / 72;

// The columns of one bit image on one pass of the head: column i fires at x + i * pitch, its
// pin k at top + k * kPinSpacing (the dot's top left). Each column is a pin mask, bit k for
// pin k, in Page::columns[first, first + count).
struct DotBand {
  int32_t x;      // from the left edge of the paper
  int32_t top;    // from the top of the form
  int32_t pitch;  // from one column to the next: the image's density
  uint32_t first;
  uint32_t count;
};

struct Page {
  int32_t length = 0;  // of the form: the form length in effect when it ended
  std::vector<GlyphRun> runs;
  std::string text;  // the characters of all runs, code page 437
  std::vector<DotBand> bands;
  std::vector<uint16_t> columns;  // the pin masks of all bands

  std::string_view textOf(const GlyphRun& run) const {
    return std::string_view(text).substr(run.first, run.count);
  }
  std::span<const uint16_t> columnsOf(const DotBand& band) const {
    return std::span<const uint16_t>(columns).subspan(band.first, band.count);
  }
};

}  // namespace tarvin::render
