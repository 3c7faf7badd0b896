// The CRC a diskette controller writes after each ID and data field:
// CRC-16/CCITT (polynomial 1021h), most significant bit first.
#pragma once

#include <cstdint>
#include <span>

namespace tarvin {

inline constexpr uint16_t kCrcStart = 0xFFFF;

// `crc` carried on over `bytes`. Over a field and the CRC stored after it
// (high byte first), the result is 0 when the field is intact.
uint16_t crc16Ccitt(std::span<const uint8_t> bytes, uint16_t crc = kCrcStart);

}  // namespace tarvin
