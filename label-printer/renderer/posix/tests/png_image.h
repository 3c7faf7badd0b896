// A rendered PNG read back through cairo as the darkness of each pixel, for tests that look
// at where the ink is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvin::render::test {

// Darkness 0 to 255 of every pixel; empty when the file could not be read.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;
  uint8_t at(int x, int y) const { return ink[static_cast<size_t>(y) * width + x]; }
};

Image readPng(const std::string& path);

}  // namespace tarvin::render::test
