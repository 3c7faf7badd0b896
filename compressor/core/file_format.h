// The layout of a compressed file: a 6-byte header, then 12-bit codes packed two to a
// 3-byte group, most significant bits first.
#pragma once

#include <cstdint>

namespace kwendar {

inline constexpr std::uint8_t kSignature0 = 6;
inline constexpr std::uint8_t kSignature1 = 255;
inline constexpr int kHeaderBytes = 6;
inline constexpr int kGroupBytes = 3;

inline constexpr int kCodeBits = 12;
inline constexpr std::uint16_t kEndCode = 0;
inline constexpr std::uint16_t kFirstEntryCode = 257;  // 1..256 are the byte values 0..255
inline constexpr std::uint16_t kLastCode = (1U << kCodeBits) - 1;

inline void packGroup(std::uint8_t* group, std::uint16_t first, std::uint16_t second) {
  group[0] = static_cast<std::uint8_t>(first >> 4);
  group[1] = static_cast<std::uint8_t>((first & 15) << 4 | second >> 8);
  group[2] = static_cast<std::uint8_t>(second & 255);
}

inline std::uint16_t firstCode(const std::uint8_t* group) {
  return static_cast<std::uint16_t>(group[0] << 4 | group[1] >> 4);
}

inline std::uint16_t secondCode(const std::uint8_t* group) {
  return static_cast<std::uint16_t>((group[1] & 15) << 8 | group[2]);
}

}  // namespace kwendar
