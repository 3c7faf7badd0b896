// Draws one page with cairo: each run's characters in its cells, ink in the source colour.
// User space must be in the page model's units (1/2160 inch) from the top left of the page.
#pragma once

#include <cairo.h>

#include "page_model.h"
#include "render_options.h"

namespace tarvin::render {

// With `withText` (a PDF), each character also carries its Unicode text (copy and search);
// otherwise only glyphs are drawn.
// `look` chooses smooth outlines or the printer's dots for the characters (dot_look.h).
void drawPage(cairo_t* cr, const Page& page, bool withText, Look look = Look::Smooth);

}  // namespace tarvin::render
