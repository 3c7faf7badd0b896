#include "bit_image.h"

namespace tarvin::render {
namespace {

// Bit 7 of a data byte fires the highest of its pins.
uint16_t pinsOf(uint8_t byte, int firstPin) {
  uint16_t mask = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if ((byte & (0x80 >> bit)) != 0) mask |= static_cast<uint16_t>(1u << (firstPin + bit));
  }
  return mask;
}

}  // namespace

int ninePinDensity(uint8_t mode) {
  constexpr int kDensities[] = {60, 120, 120, 240, 80, 72, 90, 144};
  return mode < 8 ? kDensities[mode] : 0;
}

void BitImage::start(DotBand place, uint32_t columns, uint32_t kept, uint8_t bytesPerColumn) {
  place_ = place;
  columns_.clear();
  kept_ = kept;
  bytesPerColumn_ = bytesPerColumn;
  bytesLeft_ = columns * bytesPerColumn;
  byteInColumn_ = 0;
  column_ = 0;
}

bool BitImage::take(uint8_t byte) {
  if (bytesLeft_ == 0) return false;
  // Of a 9-pin column's second byte only bit 7 is a pin.
  column_ |= byteInColumn_ == 0 ? pinsOf(byte, 0) : pinsOf(byte & 0x80, 8);
  if (++byteInColumn_ == bytesPerColumn_) {
    if (columns_.size() < kept_) columns_.push_back(column_);
    byteInColumn_ = 0;
    column_ = 0;
  }
  return --bytesLeft_ == 0;
}

}  // namespace tarvin::render
