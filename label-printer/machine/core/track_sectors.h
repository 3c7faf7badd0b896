// The sectors an IBM-format track holds, found in its bitcells as a floppy
// controller finds them: MFM's sync marks (A1 with a missing clock) or FM's
// clocked address marks lead to the ID and data fields, and each field's
// CRC tells whether it was read intact. FM cells come doubled (see
// flux_cells.h), so one stream holds either encoding.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarvin {

// The data field that followed an intact ID field.
struct SectorReading {
  uint8_t cylinder = 0;
  uint8_t head = 0;
  uint8_t sector = 0;
  uint8_t sizeCode = 0;  // the data is 128 << sizeCode bytes
  bool dataGood = false;
  std::vector<uint8_t> data;
};

// The largest size code read: 8192-byte sectors, beyond any diskette.
inline constexpr uint8_t kLargestSizeCode = 6;

// Every sector `cells` holds (one byte, 0 or 1, a cell), in track order,
// appended to `readings`; an ID with a larger size code is passed over.
void findSectors(std::span<const uint8_t> cells, std::vector<SectorReading>& readings);

}  // namespace tarvin
