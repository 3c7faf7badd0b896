// A diskette's sectors gathered from a capture of its tracks (flux
// transitions or bitcells, any number of revolutions), and the disk they
// make: its geometry is what the ID fields say (cylinder, head, sector,
// size), whatever track of the capture held them, so a 40-track disk
// captured with double steps is still 40 tracks. A sector read with a bad
// CRC in one revolution is taken from any other whose CRC is good; one that
// no revolution reads well stays a fault of that sector alone, as a drive
// would report it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "track_sectors.h"
#include "volume.h"

namespace tarvin {

struct BadSector {
  uint64_t offset = 0;  // in the disk's bytes
  uint8_t cylinder = 0;
  uint8_t head = 0;
  uint8_t sector = 0;
  DiskFault fault = DiskFault::DataError;  // a bad CRC, or SectorNotFound

  bool operator==(const BadSector&) const = default;
};

struct CapturedDisk {
  std::vector<uint8_t> bytes;  // every sector in logical order; a bad one is zeros
  uint32_t sectorSize = 0;
  std::vector<BadSector> bad;  // by offset
};

// A capture holds at most this many cells a track: twenty revolutions of
// a high-density track; the rest of a longer one is not read.
inline constexpr size_t kMostTrackCells = size_t{4} << 20;

class SectorGathering {
 public:
  // One track's cells (one byte, 0 or 1, each), all its revolutions.
  void addCells(std::span<const uint8_t> cells);
  // One track's first revolution of flux intervals (nanoseconds), gathered
  // only when it holds every sector the disk's tracks have, each read well
  // (true): then the track needs no more. The first track always does.
  bool addWholeRevolution(std::span<const uint32_t> intervals);
  // One track's flux intervals, all its revolutions.
  void addFlux(std::span<const uint32_t> intervals);

  // The disk the gathered sectors make, at most `limit` bytes. An empty
  // answer is success; otherwise why not.
  std::string finish(size_t limit, CapturedDisk& disk) const;

 private:
  struct Gathered {
    uint8_t sizeCode = 0;
    bool good = false;
    std::vector<uint8_t> data;
  };
  void gather(std::vector<SectorReading>& readings);
  bool wholeTrack(const std::vector<SectorReading>& readings) const;

  std::map<uint32_t, Gathered> sectors_;  // by cylinder, head and sector
  unsigned mostSectors_ = 0;              // on any track so far
  std::vector<uint8_t> cells_;
  std::vector<SectorReading> readings_;
};

// Row 22's words for a bad sector of a disk of `sectorCount` sectors of
// which `badCount` are bad, in 42 columns at most.
std::string describeBadSector(const BadSector& sector, size_t badCount, size_t sectorCount);

}  // namespace tarvin
