// Flux transitions into bitcells, as a drive's data separator does it: a
// phase-locked loop follows the speed of the disk as it drifts, and each
// transition becomes a 1 in the cell it falls in. Cells come at MFM's rate:
// an FM track's cells come doubled, each followed by an empty one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvin {

// The cell length (in nanoseconds) a track's transitions were written
// with: half the shortest interval common among them; 0 when there are too
// few to tell.
double cellNanoseconds(std::span<const uint32_t> intervals);

// The cells of `intervals` (nanoseconds between transitions) appended to
// `cells` (one byte, 0 or 1, each), starting at `cell` nanoseconds a cell;
// never more than `limit` cells in all.
void appendCells(std::span<const uint32_t> intervals, double cell, size_t limit,
                 std::vector<uint8_t>& cells);

// The cells of bytes sent least significant bit first, as bitcell images
// keep them.
void appendByteCells(std::span<const uint8_t> bytes, size_t limit, std::vector<uint8_t>& cells);

}  // namespace tarvin
