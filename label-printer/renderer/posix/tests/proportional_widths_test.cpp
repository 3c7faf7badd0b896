// Proportional spacing takes its widths from the face the characters are drawn with: each
// printable character as wide as that face makes it when its M fills a pica cell, to the
// nearest 1/120 inch.
#include <gtest/gtest.h>

#include <cmath>

#include "glyph_faces.h"
#include "page_model.h"
#include "proportional_widths.h"

namespace tarvin::render {
namespace {

TEST(ProportionalWidths, AreTheFacesAdvancesInPrinterDots) {
  const GlyphFaces& faces = GlyphFaces::proportional();
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* font =
      cairo_scaled_font_create(faces.face(false), &identity, &identity, options);
  cairo_font_options_destroy(options);
  ASSERT_EQ(cairo_scaled_font_status(font), CAIRO_STATUS_SUCCESS);
  constexpr int32_t kDot = kUnitsPerInch / 120;
  for (int code = 32; code <= 126; ++code) {
    SCOPED_TRACE(static_cast<char>(code));
    const cairo_glyph_t glyph{
        .index = faces.glyph(false, static_cast<uint8_t>(code)), .x = 0, .y = 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
    const double dots = 12 * extents.x_advance / faces.advance();
    EXPECT_EQ(proportionalWidth(static_cast<uint8_t>(code)), std::lround(dots) * kDot);
  }
  cairo_scaled_font_destroy(font);
  // Outside the printable ASCII range, the pica width.
  EXPECT_EQ(proportionalWidth(0xB0), kUnitsPerInch / 10);
}

}  // namespace
}  // namespace tarvin::render
