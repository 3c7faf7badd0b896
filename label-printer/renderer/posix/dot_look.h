// The dot look: a run's characters as a 9-pin printer prints them. Each glyph is rasterised
// once onto the printer's character matrix (12 columns by 9 rows to a cell in draft, 24 by 18
// in letter quality, twice the columns in double width and the rows in double height, spread
// over the cell)
// and each inked place of the matrix is a round dot of the pin's diameter, never two side by
// side in a row, as the head cannot fire a pin twice in a row so quickly. Emphasized prints
// every dot again 1/120 inch to the right, double strike 1/216 inch lower; underline is a row
// of dots at the foot of the cell.
#pragma once

#include <cairo.h>

#include "page_model.h"

namespace tarvin::render {

// A printed dot is a little smaller than the 1/72 inch between pins: 26 units (0.3 mm), so
// that neighbouring dots of a stroke overlap and the dots of a matrix still show.
inline constexpr double kLookDotDiameter = 26;

// What the proportional face is scaled to in a run of proportional spacing: its M as wide as
// a pica cell, doubled in double width (proportional_widths.h).
double proportionalEmWidth(const GlyphRun& run);

// Draws `run`'s dots; user space and targets as in dot_drawing.h.
void drawDotRun(cairo_t* cr, const Page& page, const GlyphRun& run, bool vectorTarget);

}  // namespace tarvin::render
