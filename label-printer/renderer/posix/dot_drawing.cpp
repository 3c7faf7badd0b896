#include "dot_drawing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvin::render {
namespace {

constexpr int kPins = 9;
constexpr int kPhases = 4;       // sub-pixel positions of a dot, across and down
constexpr int kSupersample = 4;  // samples a pixel across and down for a dot's coverage

// One dot drawn at each sub-pixel phase: coverage 0 to 255 in a square of `size` pixels.
class DotStamps {
 public:
  explicit DotStamps(double diameter) : size_(static_cast<int>(std::ceil(diameter)) + 1) {
    const double radius = diameter / 2;
    for (int py = 0; py < kPhases; ++py) {
      for (int px = 0; px < kPhases; ++px) {
        std::vector<uint8_t>& stamp = stamps_[py * kPhases + px];
        stamp.resize(static_cast<size_t>(size_) * size_);
        const double cx = radius + static_cast<double>(px) / kPhases;
        const double cy = radius + static_cast<double>(py) / kPhases;
        for (int y = 0; y < size_; ++y) {
          for (int x = 0; x < size_; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSupersample; ++sy) {
              for (int sx = 0; sx < kSupersample; ++sx) {
                const double dx = x + (sx + 0.5) / kSupersample - cx;
                const double dy = y + (sy + 0.5) / kSupersample - cy;
                if (dx * dx + dy * dy <= radius * radius) ++inside;
              }
            }
            stamp[static_cast<size_t>(y) * size_ + x] =
                static_cast<uint8_t>(255 * inside / (kSupersample * kSupersample));
          }
        }
      }
    }
  }

  int size() const { return size_; }

  // Ink at (x, y) in pixels, the dot's top left, added to `image`: where dots overlap a pixel
  // they cover it together, so that a solid area is solid at any resolution.
  void stamp(uint8_t* image, int stride, int width, int height, double x, double y) const {
    const int left = static_cast<int>(std::floor(x));
    const int top = static_cast<int>(std::floor(y));
    const int phaseX = std::min(kPhases - 1, static_cast<int>((x - left) * kPhases));
    const int phaseY = std::min(kPhases - 1, static_cast<int>((y - top) * kPhases));
    const std::vector<uint8_t>& dot = stamps_[phaseY * kPhases + phaseX];
    for (int row = std::max(0, -top); row < size_ && top + row < height; ++row) {
      uint8_t* line = image + static_cast<ptrdiff_t>(top + row) * stride;
      for (int column = std::max(0, -left); column < size_ && left + column < width; ++column) {
        uint8_t& pixel = line[left + column];
        pixel = static_cast<uint8_t>(
            std::min(255, pixel + dot[static_cast<size_t>(row) * size_ + column]));
      }
    }
  }

 private:
  int size_;
  std::array<std::vector<uint8_t>, kPhases * kPhases> stamps_;
};

// The dots in an A8 image at `scale` pixels a unit, from pixel (originX, originY), `width`
// by `height` pixels.
cairo_surface_t* dotImage(std::span<const DotSpot> dots, const DotStamps& stamps, double scale,
                          double originX, double originY, int width, int height) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return image;
  cairo_surface_flush(image);
  uint8_t* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (const DotSpot& dot : dots)
    stamps.stamp(data, stride, width, height, dot.x * scale - originX, dot.y * scale - originY);
  cairo_surface_mark_dirty(image);
  return image;
}

// The image's ink as a 1-bit stencil, dark where it is at least half: a PDF shows it as an
// image mask, a quarter of the size and time of a grey soft mask. Cairo keeps A1 pixels in
// 32-bit words, the first pixel in the lowest bit on a little-endian machine, the highest
// on a big-endian one.
cairo_surface_t* stencilOf(cairo_surface_t* grey) {
  const int width = cairo_image_surface_get_width(grey);
  const int height = cairo_image_surface_get_height(grey);
  cairo_surface_t* stencil = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
  cairo_surface_flush(stencil);
  const uint8_t* from = cairo_image_surface_get_data(grey);
  uint8_t* to = cairo_image_surface_get_data(stencil);
  const int fromStride = cairo_image_surface_get_stride(grey);
  const int toStride = cairo_image_surface_get_stride(stencil);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(to + static_cast<ptrdiff_t>(y) * toStride);
    for (int x = 0; x < width; ++x) {
      if (from[static_cast<ptrdiff_t>(y) * fromStride + x] < 128) continue;
      row[x / 32] |=
          std::endian::native == std::endian::little ? 1u << (x % 32) : 0x80000000u >> (x % 32);
    }
  }
  cairo_surface_mark_dirty(stencil);
  cairo_surface_destroy(grey);
  return stencil;
}

}  // namespace

void drawDotGroup(cairo_t* cr, std::span<const DotSpot> dots, double diameter, bool vectorTarget) {
  if (dots.empty()) return;
  double scale = static_cast<double>(kVectorDotsPerInch) / kUnitsPerInch;
  if (!vectorTarget) {
    double across = 1;
    double down = 0;
    cairo_user_to_device_distance(cr, &across, &down);
    scale = across;
  }
  double left = dots.front().x, top = dots.front().y, right = left, bottom = top;
  for (const DotSpot& dot : dots) {
    left = std::min(left, dot.x);
    right = std::max(right, dot.x);
    top = std::min(top, dot.y);
    bottom = std::max(bottom, dot.y);
  }
  // Whole pixels from the page's origin, so that a raster target takes the image as it is.
  const double originX = std::floor(left * scale);
  const double originY = std::floor(top * scale);
  const DotStamps stamps(diameter * scale);
  const int width = static_cast<int>(std::ceil((right + diameter) * scale - originX)) + 2;
  const int height = static_cast<int>(std::ceil((bottom + diameter) * scale - originY)) + 2;
  cairo_surface_t* image = dotImage(dots, stamps, scale, originX, originY, width, height);
  if (vectorTarget) image = stencilOf(image);
  cairo_save(cr);
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_mask_surface(cr, image, originX, originY);
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

void drawDots(cairo_t* cr, const Page& page, bool vectorTarget) {
  std::vector<DotSpot> dots;
  for (const DotBand& band : page.bands) {
    dots.clear();
    const auto columns = page.columnsOf(band);
    for (size_t i = 0; i < columns.size(); ++i) {
      for (int pin = 0; pin < kPins; ++pin) {
        if ((columns[i] & (1u << pin)) == 0) continue;
        dots.push_back({band.x + static_cast<double>(i) * band.pitch,
                        static_cast<double>(band.top + pin * kPinSpacing)});
      }
    }
    drawDotGroup(cr, dots, kPinSpacing, vectorTarget);
  }
}

}  // namespace tarvin::render
