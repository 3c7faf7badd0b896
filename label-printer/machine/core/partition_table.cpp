/*
 * Reads the partition table of a disk through a SectorSource and turns it into a list of byte
 * ranges. readPartitions decides from sector 0 between no table, a GUID table for
 * readGuidPartitions, and four MBR slots, where readLogicalPartitions follows the chain of an
 * extended one. All three add to the caller's list through fitPartition, which cuts a range to the
 * disk. Only a failed read is returned as a fault; a malformed table ends the work quietly with
 * what was found so far. A PartitionSource then presents one range as a disk with offsets from 0.
 */
#include "partition_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>

#include "fat_file_system.h"

namespace tarvin {

namespace {

// Both tables count in sectors of 512 bytes on the disks they are read from
// here: images and the block devices of cards and sticks.
constexpr uint64_t kSector = 512;
constexpr size_t kMbrEntries = 446;
constexpr size_t kMbrEntrySize = 16;
constexpr uint8_t kGptProtective = 0xEE;
constexpr int kFirstLogical = 5;
// Far more logical partitions than any tool makes, and a bound for a chain
// that loops.
constexpr int kMostLogical = 128;
constexpr uint32_t kMostGptEntries = 1024;
constexpr uint32_t kMostGptEntrySize = 4096;

using Sector = std::array<uint8_t, kSector>;

// Each byte is widened before its shift, as a byte of 80h or more shifted by 24 as an int would
// reach the sign bit.
uint32_t doubleWord(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

uint64_t quadWord(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint64_t>(doubleWord(bytes, offset)) |
         static_cast<uint64_t>(doubleWord(bytes, offset + 4)) << 32;
}

bool isExtended(uint8_t type) {
  return type == 0x05 || type == 0x0F || type == 0x85;
}

// FAT12, FAT16 (small, large, LBA) and FAT32 (CHS, LBA), and their hidden
// twins.
bool isFatType(uint8_t type) {
  // Clearing bit 10h folds a hidden type onto its plain one: 1Bh becomes 0Bh.
  switch (type & 0xEF) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x0B:
    case 0x0C:
    case 0x0E:
      return true;
    default:
      return false;
  }
}

// GUIDs as stored: the first three fields little-endian.
constexpr std::array<uint8_t, 16> kBasicDataType = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                                                    0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};
constexpr std::array<uint8_t, 16> kEfiSystemType = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                                    0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};

bool hasBootSignature(const Sector& sector) {
  return sector[510] == 0x55 && sector[511] == 0xAA;
}

// A partition of `sectors` from `firstSector`, cut at the end of the disk;
// false when it starts beyond it or is empty.
bool fitPartition(const SectorSource& disk, int number, bool fat, uint64_t firstSector,
                  uint64_t sectors, std::vector<Partition>& partitions) {
  const uint64_t diskSectors = disk.size() / kSector;
  if (sectors == 0 || firstSector >= diskSectors) return false;
  Partition partition;
  partition.number = number;
  partition.fat = fat;
  partition.offset = firstSector * kSector;
  // On a disk of 1000 sectors, 200 from sector 900 are cut to 100, which is 51200 bytes. The test
  // above keeps the subtraction from wrapping, and no end sector is computed that could overflow.
  partition.size = std::min(sectors, diskSectors - firstSector) * kSector;
  partitions.push_back(partition);
  return true;
}

DiskFault readLogicalPartitions(const SectorSource& disk, uint64_t extendedStart,
                                std::vector<Partition>& partitions) {
  uint64_t table = extendedStart;
  std::unordered_set<uint64_t> visited;
  for (int number = kFirstLogical; number < kFirstLogical + kMostLogical; ++number) {
    // A repeated table or one past the end stops the chain without a fault, keeping the logical
    // partitions found before it.
    if (table >= disk.size() / kSector || !visited.insert(table).second) return DiskFault::None;
    Sector sector{};
    if (DiskFault fault = disk.read(table * kSector, sector); fault != DiskFault::None) {
      return fault;
    }
    if (!hasBootSignature(sector)) return DiskFault::None;
    std::span<const uint8_t> logical(sector.data() + kMbrEntries, kMbrEntrySize);
    std::span<const uint8_t> next(sector.data() + kMbrEntries + kMbrEntrySize, kMbrEntrySize);
    // An empty or rejected entry still uses up its number, so the partitions after it keep theirs.
    if (logical[4] != 0) {
      // Counts from this table, unlike the link to the next one. With the extended partition at
      // 1000 and a link of 500 the next table is at 1500, and its partition at 63 starts at 1563;
      // a link of 900 found there leads to 1900, not 2400.
      fitPartition(disk, number, isFatType(logical[4]), table + doubleWord(logical, 8),
                   doubleWord(logical, 12), partitions);
    }
    if (!isExtended(next[4])) return DiskFault::None;
    // The next table's place counts from the start of the extended partition.
    table = extendedStart + doubleWord(next, 8);
  }
  return DiskFault::None;
}

DiskFault readGuidPartitions(const SectorSource& disk, std::vector<Partition>& partitions,
                             bool& partitioned) {
  Sector header{};
  if (disk.size() < 2 * kSector) return DiskFault::None;
  if (DiskFault fault = disk.read(kSector, header); fault != DiskFault::None) return fault;
  if (std::memcmp(header.data(), "EFI PART", 8) != 0) return DiskFault::None;
  const uint64_t entriesSector = quadWord(header, 72);
  const uint32_t count = doubleWord(header, 80);
  const uint32_t entrySize = doubleWord(header, 84);
  // These limits hold the buffer to 4 MiB and make sure that the fields read below, up to byte 47,
  // lie inside an entry.
  if (count == 0 || count > kMostGptEntries || entrySize < 128 || entrySize > kMostGptEntrySize ||
      entrySize % 8 != 0) {
    return DiskFault::None;
  }
  const uint64_t bytes = uint64_t{count} * entrySize;
  // The order matters: the first test keeps the product in the second from overflowing on a wild
  // sector number.
  if (entriesSector >= disk.size() / kSector || entriesSector * kSector + bytes > disk.size()) {
    return DiskFault::None;
  }
  std::vector<uint8_t> entries(bytes);
  if (DiskFault fault = disk.read(entriesSector * kSector, entries); fault != DiskFault::None) {
    return fault;
  }
  // Set only once the entries are read; from here on an empty list means a table without usable
  // partitions, not a disk without a table.
  partitioned = true;
  for (uint32_t index = 0; index < count; ++index) {
    std::span<const uint8_t> entry(entries.data() + uint64_t{index} * entrySize, entrySize);
    std::span<const uint8_t> type = entry.first(16);
    if (std::all_of(type.begin(), type.end(), [](uint8_t b) { return b == 0; })) continue;
    const uint64_t first = quadWord(entry, 32);
    const uint64_t last = quadWord(entry, 40);
    if (last < first) continue;
    const bool fat = std::equal(type.begin(), type.end(), kBasicDataType.begin()) ||
                     std::equal(type.begin(), type.end(), kEfiSystemType.begin());
    // The last sector belongs to the partition: 2048 to 4095 is 2048 sectors.
    fitPartition(disk, static_cast<int>(index) + 1, fat, first, last - first + 1, partitions);
  }
  return DiskFault::None;
}

}  // namespace

DiskFault readPartitions(const SectorSource& disk, std::vector<Partition>& partitions,
                         bool& partitioned) {
  partitions.clear();
  partitioned = false;
  Sector first{};
  if (disk.size() < first.size()) return DiskFault::None;
  if (DiskFault fault = disk.read(0, first); fault != DiskFault::None) return fault;
  FatGeometry geometry;
  // A FAT boot sector ends in the same 55h AAh as a table, so its geometry has to be tried before
  // the bytes from 446 are taken for entries.
  if (!hasBootSignature(first) || readFatGeometry(first, geometry) == DiskFault::None) {
    return DiskFault::None;
  }
  bool anyEntry = false;
  for (int slot = 0; slot < 4; ++slot) {
    std::span<const uint8_t> entry(first.data() + kMbrEntries + slot * kMbrEntrySize,
                                   kMbrEntrySize);
    // A boot sector's code in place of a table has other status bytes.
    if (entry[0] != 0x00 && entry[0] != 0x80) return DiskFault::None;
    if (entry[4] == kGptProtective) return readGuidPartitions(disk, partitions, partitioned);
    anyEntry = anyEntry || entry[4] != 0;
  }
  if (!anyEntry) return DiskFault::None;
  partitioned = true;
  for (int slot = 0; slot < 4; ++slot) {
    std::span<const uint8_t> entry(first.data() + kMbrEntries + slot * kMbrEntrySize,
                                   kMbrEntrySize);
    const uint8_t type = entry[4];
    if (type == 0) continue;
    const uint64_t start = doubleWord(entry, 8);
    if (isExtended(type)) {
      // A fault here leaves the list partial and unsorted with partitioned already true, so a
      // caller has to look at the returned fault first.
      if (DiskFault fault = readLogicalPartitions(disk, start, partitions);
          fault != DiskFault::None) {
        return fault;
      }
      // Listed too, so that asking for it is told what it is.
      if (fitPartition(disk, slot + 1, false, start, doubleWord(entry, 12), partitions))
        partitions.back().extended = true;
      continue;
    }
    fitPartition(disk, slot + 1, isFatType(type), start, doubleWord(entry, 12), partitions);
  }
  // Logical partitions were found inside the loop: number order for the caller.
  std::sort(partitions.begin(), partitions.end(),
            [](const Partition& a, const Partition& b) { return a.number < b.number; });
  return DiskFault::None;
}

DiskFault PartitionSource::read(uint64_t offset, std::span<uint8_t> bytes) const {
  // Compares without adding, as offset plus length could wrap. A read that would leave the
  // partition is refused whole, before the disk is asked; an empty read at the very end passes.
  // The disk is held by reference and must outlive this object.
  if (offset > size_ || bytes.size() > size_ - offset) return DiskFault::DataError;
  return disk_.read(offset_ + offset, bytes);
}

}  // namespace tarvin
