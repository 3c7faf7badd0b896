#include "data_segment.h"

namespace tarvin {

DataSegment dataSegment;

uint16_t dataOffset(const void* p) {
  return static_cast<uint16_t>(static_cast<const uint8_t*>(p) -
                               reinterpret_cast<const uint8_t*>(&dataSegment));
}

}  // namespace tarvin
