// Draws round dots with cairo, in the ink of the source colour: the bit images' pins and the
// dot look's characters. User space is the page model's (page_drawing.h).
//
// Dots are drawn in groups (a band of a bit image, a run of characters), each one image of
// its dots, stamped from a dot drawn once and used as a mask: a page of bit images holds
// millions of dots, too many to draw as circles (a full page at 240 by 216 dots per inch takes
// half a minute as paths, and makes a PDF ten times larger).
#pragma once

#include <cairo.h>

#include <span>

#include "page_model.h"

namespace tarvin::render {

// A dot's top left, in the page model's units.
struct DotSpot {
  double x;
  double y;
};

// The resolution of the dot images in a PDF.
inline constexpr int kVectorDotsPerInch = 540;

// Draws `dots` of `diameter` units as one image. For a raster target (an image surface under
// a scale and translation) the image is grey at its pixels; for a vector one (PDF) a 1-bit
// stencil at kVectorDotsPerInch.
void drawDotGroup(cairo_t* cr, std::span<const DotSpot> dots, double diameter, bool vectorTarget);

// The bit images' dots, each fired pin a dot of the pin's diameter (1/72 inch, so that a
// column's dots touch), a band an image.
void drawDots(cairo_t* cr, const Page& page, bool vectorTarget);

}  // namespace tarvin::render
