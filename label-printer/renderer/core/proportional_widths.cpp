#include "proportional_widths.h"

#include "page_model.h"

namespace tarvin::render {
namespace {

// 1/120 inch each, from the space to the tilde.
constexpr uint8_t kWidths[95] = {
    4,  6,  6,  12, 9,  13, 11, 4,  5,  5, 7,  12, 4,  5,  4,  5,   // space to /
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9, 5,  5,  12, 12, 12, 7,   // 0 to ?
    14, 10, 10, 10, 11, 9,  8,  11, 10, 4, 4,  9,  8,  12, 10, 11,  // @ to O
    8,  11, 10, 9,  8,  10, 10, 14, 10, 8, 10, 5,  5,  5,  12, 7,   // P to _
    7,  9,  9,  8,  9,  9,  5,  9,  9,  4, 4,  8,  4,  14, 9,  9,   // ` to o
    9,  9,  6,  7,  5,  9,  8,  11, 8,  8, 7,  9,  5,  9,  12,      // p to ~
};

}  // namespace

int32_t proportionalWidth(uint8_t code) {
  const int32_t dots = code >= 32 && code <= 126 ? kWidths[code - 32] : 12;
  return dots * (kUnitsPerInch / 120);
}

}  // namespace tarvin::render
