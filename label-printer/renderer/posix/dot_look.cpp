#include "dot_look.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "dot_drawing.h"
#include "glyph_faces.h"

namespace tarvin::render {
namespace {

constexpr int kSupersample = 4;               // samples a matrix place across and down
constexpr int kInkShare = 255 * 2 / 5;        // a place of the matrix inked at 40% coverage
constexpr double kBaselineShare = 7.0 / 9.0;  // as the smooth look: the baseline after 7 rows
constexpr double kCapitalShare = 0.7;
constexpr double kItalicSlant = 0.2;
constexpr double kUnderlineShare = 17.0 / 18.0;
constexpr double kEmphasizedShift = kUnitsPerInch / 120.0;
constexpr double kDoubleStrikeShift = kUnitsPerInch / 216.0;

// The matrix of one glyph: row by row, true where a dot is printed.
struct Matrix {
  int columns = 0;
  int rows = 0;
  std::vector<bool> dots;
};

// The glyph of `faces` drawn with supersampling into a matrix of `columns` by `rows` places,
// each inked where the glyph covers enough of it; its advance is `advanceShare` of the width.
Matrix rasterise(const GlyphFaces& faces, unsigned long glyph, double advanceShare, bool italic,
                 int columns, int rows) {
  const int width = columns * kSupersample;
  const int height = rows * kSupersample;
  Matrix matrix{columns, rows, std::vector<bool>(static_cast<size_t>(columns) * rows)};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, faces.face(false));
  const double yScale = height * kCapitalShare / faces.capitalHeight();
  cairo_matrix_t font;
  cairo_matrix_init(&font, width * advanceShare / faces.advance(), 0,
                    italic ? -kItalicSlant * yScale : 0, yScale, 0, 0);
  cairo_set_font_matrix(cr, &font);
  const cairo_glyph_t shape{.index = glyph, .x = 0, .y = height * kBaselineShare};
  cairo_show_glyphs(cr, &shape, 1);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        int ink = 0;
        for (int y = row * kSupersample; y < (row + 1) * kSupersample; ++y) {
          for (int x = column * kSupersample; x < (column + 1) * kSupersample; ++x)
            ink += data[static_cast<ptrdiff_t>(y) * stride + x];
        }
        // The head cannot fire a pin again at the very next place of a row: the printer's
        // characters never have two dots side by side there.
        const size_t at = static_cast<size_t>(row) * columns + column;
        const bool afterDot = column > 0 && matrix.dots[at - 1];
        matrix.dots[at] = !afterDot && ink >= kInkShare * kSupersample * kSupersample;
      }
    }
  }
  cairo_surface_destroy(surface);
  return matrix;
}

// Each glyph is rasterised once per process for each matrix it is printed in.
const Matrix& matrixOf(const GlyphFaces& faces, unsigned long glyph, double advanceShare,
                       bool italic, int columns, int rows) {
  using Key = std::tuple<const GlyphFaces*, unsigned long, double, bool, int, int>;
  static std::map<Key, Matrix> matrices;
  const Key key{&faces, glyph, advanceShare, italic, columns, rows};
  auto found = matrices.find(key);
  if (found == matrices.end()) {
    found =
        matrices.emplace(key, rasterise(faces, glyph, advanceShare, italic, columns, rows)).first;
  }
  return found->second;
}

}  // namespace

double proportionalEmWidth(const GlyphRun& run) {
  return kUnitsPerInch / 10.0 * ((run.style & StyleDoubleWidth) != 0 ? 2 : 1);
}

void drawDotRun(cairo_t* cr, const Page& page, const GlyphRun& run, bool vectorTarget) {
  const bool proportional = (run.style & StyleProportional) != 0;
  const GlyphFaces& faces = proportional ? GlyphFaces::proportional() : GlyphFaces::shared();
  const double advanceShare = proportional ? proportionalEmWidth(run) / run.width : 1;
  const int quality = run.letterQuality ? 2 : 1;
  // Double width and height print more places, not the same ones farther apart; a
  // proportional character has a place every 1/120 inch of its width.
  const int draftColumns = proportional ? std::max(1, run.width / (kUnitsPerInch / 120))
                                        : 12 * ((run.style & StyleDoubleWidth) != 0 ? 2 : 1);
  const int columns = draftColumns * quality;
  const int rows = 9 * quality * ((run.style & StyleDoubleHeight) != 0 ? 2 : 1);
  const double across = static_cast<double>(run.width) / columns;
  const double down = static_cast<double>(run.height) / rows;
  const bool italic = (run.style & StyleItalic) != 0;
  // Each dot is centred on its place of the matrix.
  const double offsetX = (across - kLookDotDiameter) / 2;
  const double offsetY = (down - kLookDotDiameter) / 2;
  std::vector<DotSpot> dots;
  const std::string_view characters = page.textOf(run);
  for (size_t i = 0; i < characters.size(); ++i) {
    const auto code = static_cast<uint8_t>(characters[i]);
    const Matrix& matrix = matrixOf(faces, faces.glyph(false, run.characterSet, code), advanceShare,
                                    italic, columns, rows);
    const double left = run.x + static_cast<double>(i) * run.advance;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        if (matrix.dots[static_cast<size_t>(row) * columns + column])
          dots.push_back({left + column * across + offsetX, run.top + row * down + offsetY});
      }
    }
  }
  if ((run.style & StyleUnderline) != 0) {
    const double y = run.top + run.height * kUnderlineShare - kLookDotDiameter / 2;
    const double length = static_cast<double>(run.count) * run.advance;
    for (double x = run.x; x < run.x + length; x += across)
      dots.push_back({x + offsetX, y});
  }
  const size_t printed = dots.size();
  if ((run.style & StyleEmphasized) != 0) {
    for (size_t i = 0; i < printed; ++i)
      dots.push_back({dots[i].x + kEmphasizedShift, dots[i].y});
  }
  if ((run.style & StyleDoubleStrike) != 0) {
    const size_t struck = dots.size();
    for (size_t i = 0; i < struck; ++i)
      dots.push_back({dots[i].x, dots[i].y + kDoubleStrikeShift});
  }
  drawDotGroup(cr, dots, kLookDotDiameter, vectorTarget);
}

}  // namespace tarvin::render
