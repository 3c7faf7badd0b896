// Draws one page with cairo: each run's characters in its cells, ink in the source colour.
// User space must be in the page model's units (1/2160 inch) from the top left of the page.
#pragma once

#include <cairo.h>

#include "page_model.h"

namespace tarvin::render {

// With `withText` (a PDF), each character also carries its Unicode text (copy and search);
// otherwise only glyphs are drawn.
void drawPage(cairo_t* cr, const Page& page, bool withText);

}  // namespace tarvin::render
