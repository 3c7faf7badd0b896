// Draws the dots of a page's bit images with cairo, in the ink of the source colour: each
// fired pin a round dot of the pin's diameter (1/72 inch, so that a column's dots touch), its
// top left where the page model puts it. User space is the page model's (page_drawing.h).
//
// Each band becomes one image of its dots, stamped from a dot drawn once, used as a mask:
// a page of bit images holds millions of dots, too many to draw as circles (a full page at
// 240 by 216 dots per inch takes half a minute as paths, and makes a PDF ten times larger).
#pragma once

#include <cairo.h>

#include "page_model.h"

namespace tarvin::render {

// For a raster target (an image surface under a scale and translation), the band images are
// at its pixels in grey; for a vector one (PDF) 1-bit stencils at kVectorDotsPerInch.
void drawDots(cairo_t* cr, const Page& page, bool vectorTarget);

inline constexpr int kVectorDotsPerInch = 540;

}  // namespace tarvin::render
