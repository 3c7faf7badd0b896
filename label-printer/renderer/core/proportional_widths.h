// The widths of proportional spacing (ESC p 1): each character as wide as the proportional
// face the renderer draws it with (DejaVu Sans) makes it, that face's M as wide as a pica
// cell, rounded to the printer's 1/120 inch.
#pragma once

#include <cstdint>

namespace tarvin::render {

// Of `code` at pica size, in units of 1/2160 inch; the pica width outside 32 to 126.
int32_t proportionalWidth(uint8_t code);

}  // namespace tarvin::render
