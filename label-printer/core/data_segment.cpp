/*
 * Turns an address inside the data block into the 16-bit offset DOS takes.
 */
#include "data_segment.h"

namespace tarvin {

uint16_t dataOffset(const Program& program, const void* p) {
  return static_cast<uint16_t>(static_cast<const uint8_t*>(p) -
                               reinterpret_cast<const uint8_t*>(&program.data));
}

}  // namespace tarvin
