/*
 * Computes the CRC a byte at a time from a 256-entry table that is built at compile time.
 */
#include "crc16_ccitt.h"

#include <array>

namespace tarvin {

namespace {

constexpr std::array<uint16_t, 256> kTable = [] {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    uint16_t crc = static_cast<uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    table[byte] = crc;
  }
  return table;
}();

}  // namespace

uint16_t crc16Ccitt(std::span<const uint8_t> bytes, uint16_t crc) {
  for (uint8_t byte : bytes) {
    // The CRC's high byte, mixed with the input byte, picks the result of eight single-bit steps.
    crc = static_cast<uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ byte) & 0xFF]);
  }
  return crc;
}

}  // namespace tarvin
