/*
 * Reads a PNG into one darkness value per pixel, row by row without padding, and finds the bounds
 * of the dark pixels in a part of it.
 */
#include "png_image.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace tarvin::render {

Image readPng(const std::string& path) {
  Image image;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    image.ink.reserve(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        uint32_t pixel;
        // Rows are stride bytes apart, which may exceed 4 x width. cairo keeps a pixel as a
        // native-endian 32-bit number, so its low byte is blue: white gives 0, black 255.
        std::memcpy(&pixel, data + static_cast<size_t>(y) * stride + 4 * x, 4);
        image.ink.push_back(static_cast<uint8_t>(255 - (pixel & 0xFF)));  // grey: blue = red
      }
    }
  }
  // Needed after a failed read too, as cairo then returns an error surface, not null.
  cairo_surface_destroy(surface);
  return image;
}

// The area is clipped to the image. Without ink the box keeps its starting values and empty() is
// true.
Box inkBox(const Image& image, int left, int top, int right, int bottom) {
  Box box;
  for (int y = std::max(0, top); y < std::min(image.height, bottom); ++y) {
    for (int x = std::max(0, left); x < std::min(image.width, right); ++x) {
      if (image.at(x, y) < 128) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

}  // namespace tarvin::render
