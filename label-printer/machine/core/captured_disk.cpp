/*
 * Turns sector readings, added track by track, into one flat disk image. Flux intervals become
 * cells, cells become sector readings, and gather() files these in a map by the cylinder, head and
 * sector of their ID, where the first good reading wins. finish() then derives the geometry from
 * the map and lays the sectors out, so it is called after the tracks have been added. The cell and
 * reading buffers are members that are cleared before they are filled again.
 */
#include "captured_disk.h"

#include <algorithm>
#include <array>

#include "flux_cells.h"
#include "size_words.h"

namespace tarvin {

namespace {

// IDs outside a diskette's range are noise or another format's marks; a
// hostile capture cannot make the disk larger with them.
constexpr unsigned kMostCylinders = 100;
constexpr unsigned kMostHeads = 2;
constexpr unsigned kMostSectors = 64;

uint32_t keyOf(unsigned cylinder, unsigned head, unsigned sector) {
  // Each number keeps bits of its own, so finish() can take the key apart again: cylinder 39, head
  // 1, sector 9 gives 270109h.
  return (cylinder << 16) | (head << 8) | sector;
}

}  // namespace

void SectorGathering::addCells(std::span<const uint8_t> cells) {
  readings_.clear();
  findSectors(cells, readings_);
  gather(readings_);
}

bool SectorGathering::addWholeRevolution(std::span<const uint32_t> intervals) {
  // Until a sector has been gathered, nothing tells how many a track should hold, so one
  // revolution cannot be judged complete.
  if (mostSectors_ == 0) return false;
  cells_.clear();
  appendCells(intervals, cellNanoseconds(intervals), kMostTrackCells, cells_);
  readings_.clear();
  findSectors(cells_, readings_);
  if (!wholeTrack(readings_)) return false;
  gather(readings_);
  return true;
}

void SectorGathering::addFlux(std::span<const uint32_t> intervals) {
  cells_.clear();
  appendCells(intervals, cellNanoseconds(intervals), kMostTrackCells, cells_);
  addCells(cells_);
}

void SectorGathering::gather(std::vector<SectorReading>& readings) {
  for (SectorReading& reading : readings) {
    if (reading.cylinder >= kMostCylinders || reading.head >= kMostHeads || reading.sector == 0 ||
        reading.sector > kMostSectors) {
      continue;
    }
    mostSectors_ = std::max<unsigned>(mostSectors_, reading.sector);
    Gathered& gathered = sectors_[keyOf(reading.cylinder, reading.head, reading.sector)];
    // A good reading is final. A bad one still leaves an entry, without data, so that finish() can
    // tell a CRC error from a sector that was not found.
    if (gathered.good) continue;
    gathered.sizeCode = reading.sizeCode;
    gathered.good = reading.dataGood;
    if (reading.dataGood) gathered.data = std::move(reading.data);
  }
}

bool SectorGathering::wholeTrack(const std::vector<SectorReading>& readings) const {
  std::array<bool, kMostSectors + 1> seen{};
  for (const SectorReading& reading : readings) {
    if (!reading.dataGood || reading.sector == 0 || reading.sector > kMostSectors) return false;
    seen[reading.sector] = true;
  }
  // mostSectors_ never exceeds kMostSectors, since gather() drops higher IDs, so the range stays
  // inside the array.
  return std::all_of(seen.begin() + 1, seen.begin() + mostSectors_ + 1, [](bool s) { return s; });
}

std::string SectorGathering::finish(size_t limit, CapturedDisk& disk) const {
  disk = CapturedDisk{};
  if (sectors_.empty()) return "No sector of the capture could be read.";
  // The size most IDs give is the disk's; a sector of another size is not
  // one of its sectors.
  std::array<size_t, kLargestSizeCode + 1> sizeCounts{};
  for (const auto& [key, gathered] : sectors_)
    ++sizeCounts[gathered.sizeCode];
  // On a tie the first maximum wins, which is the smaller size.
  const auto sizeCode = static_cast<uint8_t>(
      std::max_element(sizeCounts.begin(), sizeCounts.end()) - sizeCounts.begin());
  unsigned cylinders = 0, heads = 0, sectors = 0;
  for (const auto& [key, gathered] : sectors_) {
    if (gathered.sizeCode != sizeCode) continue;
    cylinders = std::max(cylinders, (key >> 16) + 1);
    heads = std::max(heads, ((key >> 8) & 0xFF) + 1);
    sectors = std::max(sectors, key & 0xFF);
  }
  disk.sectorSize = 128u << sizeCode;
  // For example, 40 cylinders, 2 heads and 9 sectors of 512 bytes (size code 2) make 368640 bytes.
  // The product is 64 bits wide and is checked against the limit before the bytes are allocated.
  const uint64_t size = uint64_t{cylinders} * heads * sectors * disk.sectorSize;
  if (size > limit) return "The capture holds more than " + sizeInWords(limit) + ".";
  disk.bytes.assign(size, 0);
  uint64_t offset = 0;
  for (unsigned cylinder = 0; cylinder < cylinders; ++cylinder) {
    for (unsigned head = 0; head < heads; ++head) {
      for (unsigned sector = 1; sector <= sectors; ++sector, offset += disk.sectorSize) {
        const auto found = sectors_.find(keyOf(cylinder, head, sector));
        if (found != sectors_.end() && found->second.sizeCode == sizeCode && found->second.good) {
          std::copy(found->second.data.begin(), found->second.data.end(),
                    disk.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
          continue;
        }
        // An ID seen only with another size counts as not found.
        const bool idFound = found != sectors_.end() && found->second.sizeCode == sizeCode;
        disk.bad.push_back(BadSector{offset, static_cast<uint8_t>(cylinder),
                                     static_cast<uint8_t>(head), static_cast<uint8_t>(sector),
                                     idFound ? DiskFault::DataError : DiskFault::SectorNotFound});
      }
    }
  }
  return "";
}

std::string describeBadSector(const BadSector& sector, size_t badCount, size_t sectorCount) {
  return std::string(sector.fault == DiskFault::SectorNotFound ? "Not found" : "CRC error") +
         ": C " + std::to_string(sector.cylinder) + " H " + std::to_string(sector.head) + " S " +
         std::to_string(sector.sector) + ", " + std::to_string(badCount) + " of " +
         std::to_string(sectorCount) + " bad";
}

}  // namespace tarvin
