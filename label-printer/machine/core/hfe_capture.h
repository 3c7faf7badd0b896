// HFE bitcell images: a header, a table of tracks, and each track's cells
// for both sides interleaved in 256-byte halves of 512-byte blocks, least
// significant bit first. Version 3 adds opcodes in the cells; the simple
// ones are followed (no operation, index, bit rate, skipped bits, weak
// byte). Cells are taken at the rate they were stored, MFM's or FM's
// doubled one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "captured_disk.h"

namespace tarvin {

bool isHfe(std::span<const uint8_t> start);

// Every track of `file` into `sectors`. An empty answer is success (a
// track the file ends inside is read as far as it goes); otherwise why not.
std::string readHfe(std::span<const uint8_t> file, SectorGathering& sectors);

}  // namespace tarvin
