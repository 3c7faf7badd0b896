/*
 * Turns drawing callbacks into the bytes of a PDF or a PNG. encodePdf and encodePng work out the
 * size and the scale from page units, then pass a lambda that calls drawPage to encodeDrawnPdf or
 * encodeDrawnPng, which own the cairo surface and context. PDF bytes stream into the caller's
 * vector and are edited there once complete. A PNG is first drawn as a mask of ink coverage, which
 * libpng then writes row by row.
 */
#include "page_encoding.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <functional>

#include "page_drawing.h"
#include "pdf_page_groups.h"

namespace tarvin::render {
namespace {

constexpr double kPointsPerInch = 72;
// Fast compression: labels are small, and a run writes them again after every label.
constexpr int kPngCompression = 3;

// Cairo calls this many times for one PDF. It appends, so the vector must be empty when encoding
// starts.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The cast keeps the fraction: at 2160 units to the inch, a length of 3240 gives 1.5.
double pageHeightInches(const Page& page) {
  return static_cast<double>(page.length) / kUnitsPerInch;
}

void appendPngBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// libpng requires that an error handler never returns, so this jumps to the setjmp in
// writeGreyPng. The message is dropped; encodeDrawnPng reports the failure in its own words.
[[noreturn]] void pngFailed(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print to standard error.
void pngWarning(png_structp, png_const_charp) {}

// The ink of an A8 surface as 8-bit grey on white, with its resolution. libpng reports
// failures by a long jump back here, so nothing in this frame has a destructor.
bool writeGreyPng(const uint8_t* ink, int width, int height, int stride, int dotsPerInch,
                  std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 when first called and 1 after pngFailed jumps, so this one branch frees both
  // structures for a failed allocation and for any later libpng error.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendPngBytes, flushNothing);
  png_set_compression_level(png, kPngCompression);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  // PNG knows resolution only per metre: 300 dots per inch is 300 / 0.0254, rounded to 11811.
  const auto perMetre = static_cast<png_uint_32>(std::lround(dotsPerInch / 0.0254));
  png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  png_set_invert_mono(png);  // full ink is black
  // Cairo may pad its rows, so each one starts a stride, not a width, after the last.
  for (int row = 0; row < height; ++row)
    png_write_row(png, ink + static_cast<ptrdiff_t>(row) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool encodeDrawnPdf(std::vector<uint8_t>& out, double width, double height,
                    const std::function<void(cairo_t*, cairo_surface_t*)>& drawPages,
                    std::string& error) {
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &out, width, height);
  cairo_t* cr = cairo_create(surface);
  drawPages(cr, surface);
  // The status is taken while the context still exists. Finishing the surface then sends the last
  // bytes to `out`, which can fail too, so the surface is asked only after that.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot make the PDF: ") + cairo_status_to_string(status);
    return false;
  }
  removePageGroups(out);
  return true;
}

bool encodeDrawnPng(int width, int height, int dotsPerInch,
                    const std::function<void(cairo_t*)>& draw, std::vector<uint8_t>& out,
                    std::string& error) {
  // A8 holds coverage alone and starts at zero: untouched pixels become 255 (white) once inverted,
  // full ink 255 becomes 0.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // Pending drawing must reach the pixels before they are read directly.
  cairo_surface_flush(surface);
  bool written = false;
  if (status == CAIRO_STATUS_SUCCESS) {
    written = writeGreyPng(cairo_image_surface_get_data(surface), width, height,
                           cairo_image_surface_get_stride(surface), dotsPerInch, out);
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = std::string("cannot draw the image: ") + cairo_status_to_string(status);
  } else if (!written) {
    error = "cannot encode the image as PNG";
  }
  return status == CAIRO_STATUS_SUCCESS && written;
}

// `pages` must not be empty, since the first page sizes the surface.
bool encodePdf(std::span<const Page> pages, const RenderOptions& options, std::vector<uint8_t>& out,
               std::string& error) {
  const double width = options.pageWidthInches * kPointsPerInch;
  return encodeDrawnPdf(
      out, width, pageHeightInches(pages.front()) * kPointsPerInch,
      [&](cairo_t* cr, cairo_surface_t* surface) {
        for (const Page& page : pages) {
          // The size has to be set before anything is drawn on the page.
          cairo_pdf_surface_set_size(surface, width, pageHeightInches(page) * kPointsPerInch);
          cairo_save(cr);
          // 72 / 2160: thirty page units make a point. The save and restore around it keep the
          // scale from piling up page by page.
          cairo_scale(cr, kPointsPerInch / kUnitsPerInch, kPointsPerInch / kUnitsPerInch);
          drawPage(cr, page, true, options.look);
          cairo_restore(cr);
          cairo_show_page(cr);
        }
      },
      error);
}

bool encodePng(const Page& page, const RenderOptions& options, std::vector<uint8_t>& out,
               std::string& error) {
  const int dpi = options.dotsPerInch;
  const auto width = static_cast<int64_t>(std::lround(options.pageWidthInches * dpi));
  // Even a very short page gets one row. The 64-bit product below cannot overflow where int would,
  // and with a height of at least 1 the limit also keeps the width within int.
  const auto height = std::max<int64_t>(1, std::lround(pageHeightInches(page) * dpi));
  if (width * height > kMaxImagePixels) {
    error = "a page of " + std::to_string(width) + " by " + std::to_string(height) +
            " pixels is too large an image; use fewer dots per inch";
    return false;
  }
  return encodeDrawnPng(
      static_cast<int>(width), static_cast<int>(height), dpi,
      [&](cairo_t* cr) {
        cairo_scale(cr, static_cast<double>(dpi) / kUnitsPerInch,
                    static_cast<double>(dpi) / kUnitsPerInch);
        drawPage(cr, page, false, options.look);
      },
      out, error);
}

}  // namespace tarvin::render
