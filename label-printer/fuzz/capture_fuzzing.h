// What every capture's fuzz target checks of the disk its bytes made.
#pragma once

#include <cstddef>

#include "captured_disk.h"

namespace tarvin {

// The most a fuzzed capture's disk may hold: a 2.88M diskette and more.
inline constexpr size_t kMostFuzzedDiskBytes = size_t{4} << 20;

// Traps unless the disk `sectors` make is whole sectors with every bad one
// inside it, in order, or else comes with a reason.
inline void checkGatheredDisk(const SectorGathering& sectors) {
  CapturedDisk disk;
  if (!sectors.finish(kMostFuzzedDiskBytes, disk).empty()) return;
  if (disk.sectorSize == 0 || disk.bytes.size() % disk.sectorSize != 0) __builtin_trap();
  uint64_t after = 0;
  for (const BadSector& bad : disk.bad) {
    if (bad.offset < after || bad.offset + disk.sectorSize > disk.bytes.size()) __builtin_trap();
    after = bad.offset + disk.sectorSize;
  }
}

}  // namespace tarvin
