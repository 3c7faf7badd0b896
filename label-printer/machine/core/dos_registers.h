// Byte halves of the 16-bit registers and little-endian words in memory, as
// DOS and BIOS calls use them.
#pragma once

#include <cstdint>

namespace tarvin {

inline uint8_t high(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}
inline uint8_t low(uint16_t word) {
  return static_cast<uint8_t>(word);
}
inline uint16_t makeWord(uint8_t highByte, uint8_t lowByte) {
  return static_cast<uint16_t>(highByte << 8 | lowByte);
}
inline void setLow(uint16_t& word, uint8_t value) {
  word = makeWord(high(word), value);
}

inline uint16_t readWord(const uint8_t* bytes) {
  return makeWord(bytes[1], bytes[0]);
}
inline void writeWord(uint8_t* bytes, uint16_t value) {
  bytes[0] = low(value);
  bytes[1] = high(value);
}
inline uint32_t readLong(const uint8_t* bytes) {
  return readWord(bytes) | uint32_t{readWord(bytes + 2)} << 16;
}
inline void writeLong(uint8_t* bytes, uint32_t value) {
  writeWord(bytes, static_cast<uint16_t>(value));
  writeWord(bytes + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace tarvin
