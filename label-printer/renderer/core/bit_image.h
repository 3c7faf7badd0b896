// One bit-image command's data as it arrives, turned into the pin masks of its columns: one
// byte a column (8 pins, bit 7 the top pin) or two (9 pins: the first byte's bits 7 to 0 fire
// pins 0 to 7, the second byte's bit 7 pin 8).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "page_model.h"

namespace tarvin::render {

// Dots per inch of the 9-pin modes of ESC * (0 to 7); 0 for a mode that is not one.
int ninePinDensity(uint8_t mode);

class BitImage {
 public:
  // Expects `columns` columns of `bytesPerColumn` bytes at `place`; only the first `kept` are
  // kept, the rest lying beyond the right margin.
  void start(DotBand place, uint32_t columns, uint32_t kept, uint8_t bytesPerColumn);
  // Takes the next byte of the data; true when it completed the image.
  bool take(uint8_t byte);

  const DotBand& place() const { return place_; }
  std::span<const uint16_t> columns() const { return columns_; }

 private:
  DotBand place_{};
  std::vector<uint16_t> columns_;
  uint32_t kept_ = 0;
  uint32_t bytesLeft_ = 0;
  uint8_t bytesPerColumn_ = 1;
  uint8_t byteInColumn_ = 0;
  uint16_t column_ = 0;
};

}  // namespace tarvin::render
