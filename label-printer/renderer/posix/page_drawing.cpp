#include "page_drawing.h"

#include <string>
#include <vector>

#include "dot_drawing.h"
#include "dot_look.h"
#include "glyph_faces.h"

namespace tarvin::render {
namespace {

// Where characters stand in their cell, as parts of its height: the baseline after 7 of the 9
// dots, as on the printer, and capitals a little shorter than those 7 dots.
constexpr double kBaselineShare = 7.0 / 9.0;
constexpr double kCapitalShare = 0.7;
constexpr double kItalicSlant = 0.2;  // run per rise of the slanted strokes
// The underline: the dot row at the foot of the cell.
constexpr double kUnderlineShare = 17.0 / 18.0;
constexpr double kUnderlineThickness = 1.0 / 12.0;

void drawUnderline(cairo_t* cr, const GlyphRun& run) {
  const double thickness = run.height * kUnderlineThickness;
  cairo_rectangle(cr, run.x, run.top + run.height * kUnderlineShare - thickness / 2,
                  static_cast<double>(run.count) * run.advance, thickness);
  cairo_fill(cr);
}

// The characters of `run` as glyphs of the font, with their Unicode text when `withText`.
// The vectors are the caller's, kept from run to run.
void showRun(cairo_t* cr, const Page& page, const GlyphRun& run, bool withText,
             std::vector<cairo_glyph_t>& glyphs, std::vector<cairo_text_cluster_t>& clusters,
             std::string& text) {
  const bool bold = (run.style & (StyleEmphasized | StyleDoubleStrike)) != 0;
  const bool proportional = (run.style & StyleProportional) != 0;
  const GlyphFaces& faces = proportional ? GlyphFaces::proportional() : GlyphFaces::shared();
  cairo_set_font_face(cr, faces.face(bold));
  // Each glyph fills its cell's width, a proportional one as its M fills a pica (double)
  // cell; capitals stand kCapitalShare of its height.
  const double across = proportional ? proportionalEmWidth(run) : run.width;
  const double yScale = run.height * kCapitalShare / faces.capitalHeight();
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, across / faces.advance(), 0,
                    (run.style & StyleItalic) != 0 ? -kItalicSlant * yScale : 0, yScale, 0, 0);
  cairo_set_font_matrix(cr, &matrix);

  const double baseline = run.top + run.height * kBaselineShare;
  glyphs.clear();
  clusters.clear();
  text.clear();
  const std::string_view characters = page.textOf(run);
  for (size_t i = 0; i < characters.size(); ++i) {
    const auto character = static_cast<uint8_t>(characters[i]);
    glyphs.push_back({.index = faces.glyph(bold, run.characterSet, character),
                      .x = run.x + static_cast<double>(i) * run.advance,
                      .y = baseline});
    if (withText) {
      const std::string& utf8 = faces.utf8(run.characterSet, character);
      text += utf8;
      clusters.push_back({.num_bytes = static_cast<int>(utf8.size()), .num_glyphs = 1});
    }
  }
  if (withText) {
    cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(),
                           static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
  } else {
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  }
}

}  // namespace

void drawPage(cairo_t* cr, const Page& page, bool withText, Look look) {
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string text;
  if (look == Look::Dots) {
    // A PDF keeps the text for copying and search, in white under all the dots: see-through
    // text would make a print queue's filters turn the page into one image.
    if (withText) {
      cairo_save(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      for (const GlyphRun& run : page.runs)
        showRun(cr, page, run, true, glyphs, clusters, text);
      cairo_restore(cr);
    }
    for (const GlyphRun& run : page.runs)
      drawDotRun(cr, page, run, withText);
  } else {
    for (const GlyphRun& run : page.runs) {
      showRun(cr, page, run, withText, glyphs, clusters, text);
      if ((run.style & StyleUnderline) != 0) drawUnderline(cr, run);
    }
  }
  drawDots(cr, page, withText);
}

}  // namespace tarvin::render
