// A rendered PNG read back through cairo as the darkness of each pixel, for tests that look
// at where the ink is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvin::render {

// Darkness 0 to 255 of every pixel; empty when the file could not be read.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;
  uint8_t at(int x, int y) const { return ink[static_cast<size_t>(y) * width + x]; }
};

Image readPng(const std::string& path);

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
  bool empty() const { return right < 0; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// The box around the ink darker than half inside [left, right) x [top, bottom).
Box inkBox(const Image& image, int left, int top, int right, int bottom);

}  // namespace tarvin::render
