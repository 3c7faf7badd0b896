// The encoder's index of dictionary entries by (prefix, suffix), for constant-time look-ups.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "phrase_dictionary.h"

namespace kwendar {

// bucketHead of record b: first entry of bucket b's chain; chainNext of record x: the entry
// after x in its chain. 0 ends a chain.
struct HashRecord {
  std::uint16_t bucketHead;
  std::uint16_t chainNext;
};
using HashIndex = std::array<HashRecord, kCodeCount>;

// Spreads the suffixes over the buckets; indexed by byte code, or 0 for the end of input.
// Indices 0..7 and 254..256 hold fixed values. The others are a multiplicative hash of the
// index, which spreads them evenly over 0..4095; scattered values clump, and with them the
// entries of the byte codes' extensions (random input encodes about 6% slower with them).
inline constexpr std::array<std::uint16_t, 257> HashMixTable = [] {
  std::array<std::uint16_t, 257> table{};
  for (std::uint32_t index = 0; index < table.size(); ++index)
    table[index] = static_cast<std::uint16_t>((index * 2654435761U) >> 20);
  constexpr std::uint16_t first[] = {1218, 141, 2955, 23, 1439, 2623, 3894, 4063};
  for (std::size_t index = 0; index < std::size(first); ++index)
    table[index] = first[index];
  table[254] = 2024;
  table[255] = 2086;
  table[256] = 1513;
  return table;
}();

// The bucket of the pair (prefix, suffix); below 4096 since both parts are.
inline std::uint16_t bucketOf(std::uint16_t prefix, std::uint16_t suffix) {
  return static_cast<std::uint16_t>(prefix ^ HashMixTable[suffix]);
}

}  // namespace kwendar
