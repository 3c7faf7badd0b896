/*
 * Reads FAT12, FAT16 and FAT32 volumes from a sector source: label, free space, directories and
 * their entries. mount checks the boot sector through readFatGeometry, falls back on the DOS 1
 * layouts, and loads one FAT into memory; later calls follow cluster chains in that copy and read
 * only directory data from the disk. Directory calls go through listing, which caches what
 * readListing decoded. A directory is known by its first cluster, with 0 for the root on every FAT
 * type.
 */
#include "fat_file_system.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace tarvin {

namespace {

uint16_t word(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t doubleWord(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint32_t>(word(bytes, offset)) | static_cast<uint32_t>(word(bytes, offset + 2))
                                                          << 16;
}

bool isPowerOfTwo(uint32_t value) {
  return value != 0 && (value & (value - 1)) == 0;
}

// Cluster counts below these are FAT12 and FAT16: the type follows from the
// count alone, whatever the boot sector's type text says.
constexpr uint32_t kMaxFat12Clusters = 4084;
constexpr uint32_t kMaxFat16Clusters = 65524;
// Highest cluster number a volume may use: 0FFFFFF7h marks a bad cluster, and the values from
// 0FFFFFF8h up end a chain.
constexpr uint32_t kMaxFat32Cluster = 0x0FFFFFF6;

constexpr size_t kEntrySize = 32;
constexpr uint8_t kEndOfDirectory = 0x00;
constexpr uint8_t kDeleted = 0xE5;
constexpr uint8_t kStoredAsE5 = 0x05;  // a name whose first character really is E5h
constexpr uint8_t kLongNameAttributes = 0x0F;

// Bytes of the FAT that hold the entries of clusters 0 .. clusterCount + 1.
uint64_t fatBytesNeeded(FatType type, uint32_t clusterCount) {
  // Clusters are numbered from 2, so the table has two entries more than there are clusters. For
  // FAT12 the last entry starts at one and a half times its number and is read as two bytes: 354
  // clusters make 356 entries, the last one, 355, starts at byte 532, and 534 bytes are needed.
  uint64_t entries = static_cast<uint64_t>(clusterCount) + 2;
  switch (type) {
    case FatType::Fat12:
      return (entries - 1) * 3 / 2 + 2;
    case FatType::Fat16:
      return entries * 2;
    case FatType::Fat32:
      return entries * 4;
  }
  return 0;
}

bool isDotName(const std::array<char, 11>& name) {
  static constexpr std::array<char, 11> kDot{'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  static constexpr std::array<char, 11> kDotDot{'.', '.', ' ', ' ', ' ', ' ',
                                                ' ', ' ', ' ', ' ', ' '};
  return name == kDot || name == kDotDot;
}

bool isDotDotName(const std::array<char, 11>& name) {
  return isDotName(name) && name[1] == '.';
}

// The layouts of the diskettes DOS 1 wrote, which carry no parameters in
// their boot sector: DOS 2 and later tell them by the FAT's first byte.
struct Dos1Layout {
  uint8_t media;
  uint16_t totalSectors;
  uint8_t sectorsPerCluster;
  uint8_t sectorsPerFat;
  uint16_t rootEntries;
};
constexpr Dos1Layout kDos1Layouts[] = {
    {0xFE, 320, 1, 1, 64},   // 160K: one side, 8 sectors a track
    {0xFC, 360, 1, 2, 64},   // 180K: one side, 9 sectors a track
    {0xFF, 640, 2, 1, 112},  // 320K: two sides, 8 sectors a track
    {0xFD, 720, 2, 2, 112},  // 360K: two sides, 9 sectors a track
};
constexpr uint32_t kDos1SectorSize = 512;

// The parameters DOS 2 assumes for a diskette without them, written as the
// boot sector would hold them; false when the media byte names no DOS 1
// layout or the disk's size is not that layout's.
bool dos1BootSector(const SectorSource& disk, std::array<uint8_t, 512>& bootSector) {
  // These layouts have one reserved sector, so the FAT starts at the second sector. Its first
  // three bytes are the media byte followed by two bytes of FFh.
  std::array<uint8_t, 3> fatStart{};
  if (disk.size() < kDos1SectorSize + fatStart.size()) return false;
  if (disk.read(kDos1SectorSize, fatStart) != DiskFault::None) return false;
  if (fatStart[1] != 0xFF || fatStart[2] != 0xFF) return false;
  const Dos1Layout* layout =
      std::find_if(std::begin(kDos1Layouts), std::end(kDos1Layouts),
                   [&](const Dos1Layout& known) { return known.media == fatStart[0]; });
  if (layout == std::end(kDos1Layouts)) return false;
  // The media byte alone could be chance; the exact size must agree, such as 720 sectors of 512
  // bytes for FDh.
  if (disk.size() != uint64_t{layout->totalSectors} * kDos1SectorSize) return false;
  auto put = [&](size_t offset, uint16_t value) {
    bootSector[offset] = static_cast<uint8_t>(value);
    bootSector[offset + 1] = static_cast<uint8_t>(value >> 8);
  };
  // Only a disk that passed every test gets here, so on false the caller's boot sector is
  // unchanged.
  bootSector.fill(0);
  put(11, kDos1SectorSize);
  bootSector[13] = layout->sectorsPerCluster;
  put(14, 1);  // reserved: the boot sector
  bootSector[16] = 2;
  put(17, layout->rootEntries);
  put(19, layout->totalSectors);
  bootSector[21] = layout->media;
  put(22, layout->sectorsPerFat);
  return true;
}

}  // namespace

// `geometry` is written only on success. Every value that later serves as a divisor, a size or an
// offset is checked here, and the other methods rely on it.
DiskFault readFatGeometry(std::span<const uint8_t, 512> bootSector, FatGeometry& geometry) {
  std::span<const uint8_t> boot = bootSector;
  const uint32_t bytesPerSector = word(boot, 11);
  const uint32_t sectorsPerCluster = boot[13];
  const uint32_t reservedSectors = word(boot, 14);
  const uint32_t fatCount = boot[16];
  const uint32_t rootEntries = word(boot, 17);
  const uint8_t media = boot[21];
  // A zero in the 16-bit field means that the count is in the 32-bit one; the FAT size below works
  // the same way.
  const uint32_t totalSectors = word(boot, 19) != 0 ? word(boot, 19) : doubleWord(boot, 32);
  const uint32_t sectorsPerFat = word(boot, 22) != 0 ? word(boot, 22) : doubleWord(boot, 36);

  if (!isPowerOfTwo(bytesPerSector) || bytesPerSector < 512 || bytesPerSector > 4096 ||
      !isPowerOfTwo(sectorsPerCluster) || reservedSectors == 0 || fatCount == 0 ||
      totalSectors == 0 || sectorsPerFat == 0 || (media != 0xF0 && media < 0xF8)) {
    return DiskFault::UnknownMedium;
  }
  // Rounded up to whole sectors: 112 entries of 32 bytes are 3584 bytes, 7 sectors of 512.
  const uint64_t rootSectors =
      (static_cast<uint64_t>(rootEntries) * kEntrySize + bytesPerSector - 1) / bytesPerSector;
  const uint64_t fatSectors = static_cast<uint64_t>(fatCount) * sectorsPerFat;
  const uint64_t dataSector = reservedSectors + fatSectors + rootSectors;
  // Without this test the unsigned subtraction below could wrap to a huge cluster count.
  if (dataSector >= totalSectors) return DiskFault::UnknownMedium;
  // A partial cluster at the end is dropped. On a 360K diskette the data starts at sector 1 + 2 *
  // 2 + 7 = 12, and (720 - 12) / 2 gives 354 clusters, hence FAT12.
  const uint64_t clusterCount = (totalSectors - dataSector) / sectorsPerCluster;
  // The highest cluster number is the count plus one, since numbering starts at 2.
  if (clusterCount == 0 || clusterCount + 1 > kMaxFat32Cluster) return DiskFault::UnknownMedium;

  FatGeometry result;
  result.type = clusterCount <= kMaxFat12Clusters   ? FatType::Fat12
                : clusterCount <= kMaxFat16Clusters ? FatType::Fat16
                                                    : FatType::Fat32;
  result.bytesPerSector = bytesPerSector;
  result.sectorsPerCluster = sectorsPerCluster;
  result.clusterCount = static_cast<uint32_t>(clusterCount);
  // The FAT must have an entry for every cluster; fatEntry does no range check of its own and
  // depends on this.
  if (fatBytesNeeded(result.type, result.clusterCount) >
      static_cast<uint64_t>(sectorsPerFat) * bytesPerSector) {
    return DiskFault::UnknownMedium;
  }
  uint32_t activeFat = 0;
  if (result.type == FatType::Fat32) {
    // A FAT32 root is a cluster chain, so it has no fixed root area; FAT12 and FAT16 cannot do
    // without one.
    if (rootEntries != 0) return DiskFault::UnknownMedium;
    const uint16_t extendedFlags = word(boot, 40);
    if ((extendedFlags & 0x80) != 0) activeFat = extendedFlags & 0x0F;  // mirroring off
    if (activeFat >= fatCount) return DiskFault::UnknownMedium;
    // The top four bits of a FAT32 cluster number are reserved. Whether the root cluster lies in
    // the data area is checked when readListing opens it.
    result.rootCluster = doubleWord(boot, 44) & 0x0FFFFFFF;
  } else if (rootEntries == 0) {
    return DiskFault::UnknownMedium;
  }
  result.fatOffset =
      (reservedSectors + static_cast<uint64_t>(activeFat) * sectorsPerFat) * bytesPerSector;
  result.rootOffset = (reservedSectors + fatSectors) * bytesPerSector;
  result.rootEntries = rootEntries;
  result.dataOffset = dataSector * bytesPerSector;
  geometry = result;
  return DiskFault::None;
}

// `mounted` is replaced only on success. The disk is not kept, so the caller passes it again to
// each call that reads directories.
DiskFault FatFileSystem::mount(const SectorSource& disk, std::unique_ptr<FatFileSystem>& mounted) {
  std::array<uint8_t, 512> bootSector{};
  if (disk.size() < bootSector.size()) return DiskFault::UnknownMedium;
  if (DiskFault fault = disk.read(0, bootSector); fault != DiskFault::None) return fault;
  FatGeometry geometry;
  if (DiskFault fault = readFatGeometry(bootSector, geometry); fault != DiskFault::None) {
    // When the DOS 1 test fails too, the fault reported is the one from the disk's own boot
    // sector.
    if (!dos1BootSector(disk, bootSector)) return fault;
    if (fault = readFatGeometry(bootSector, geometry); fault != DiskFault::None) return fault;
  }
  const uint64_t fatBytes = fatBytesNeeded(geometry.type, geometry.clusterCount);
  // A boot sector may claim more than the image holds: fail before allocating.
  if (geometry.fatOffset + fatBytes > disk.size()) return DiskFault::DataError;
  // Only the entries of existing clusters are loaded, not the unused tail of the FAT or its other
  // copies.
  std::vector<uint8_t> fat(fatBytes);
  if (DiskFault fault = disk.read(geometry.fatOffset, fat); fault != DiskFault::None) {
    return fault;
  }
  mounted.reset(new FatFileSystem(geometry, std::move(fat)));
  return DiskFault::None;
}

// `cluster` must be at most the cluster count plus one, the last entry loaded by mount.
uint32_t FatFileSystem::fatEntry(uint32_t cluster) const {
  std::span<const uint8_t> fat = fat_;
  switch (geometry_.type) {
    case FatType::Fat12: {
      // Two FAT12 entries share three bytes. Cluster 4 reads bytes 6 and 7 and takes the low 12
      // bits; cluster 5 reads bytes 7 and 8 and takes the high 12.
      uint16_t pair = word(fat, cluster + cluster / 2);
      return (cluster & 1) != 0 ? pair >> 4 : pair & 0x0FFF;
    }
    case FatType::Fat16:
      return word(fat, static_cast<size_t>(cluster) * 2);
    case FatType::Fat32:
      return doubleWord(fat, static_cast<size_t>(cluster) * 4) & 0x0FFFFFFF;
  }
  return 0;
}

bool FatFileSystem::isDataCluster(uint32_t cluster) const {
  // The test against 2 comes first because the subtraction would wrap for 0 and 1. With 354
  // clusters the valid numbers are 2 to 355.
  return cluster >= 2 && cluster - 2 < geometry_.clusterCount;
}

// A bad-cluster mark such as FF7h is not an end; readListing finds that it is no data cluster
// either and reports a fault.
bool FatFileSystem::isEndOfChain(uint32_t value) const {
  switch (geometry_.type) {
    case FatType::Fat12:
      return value >= 0xFF8;
    case FatType::Fat16:
      return value >= 0xFFF8;
    case FatType::Fat32:
      return value >= 0x0FFFFFF8;
  }
  return true;
}

DirectoryId FatFileSystem::directoryAt(uint32_t firstCluster) const {
  // A FAT32 root can be reached by its real cluster or by 0. Folding both into 0 gives it one
  // cache entry and lets openDirectory recognise it in its trail.
  if (geometry_.type == FatType::Fat32 && firstCluster == geometry_.rootCluster) return 0;
  return firstCluster;
}

// `end` tells why reading stopped: None at a proper end, otherwise the fault. Entries decoded
// before a fault stay in the listing.
FatFileSystem::Listing FatFileSystem::readListing(const SectorSource& disk, DirectoryId id) const {
  Listing listing;
  // Appends the entries of one stretch of directory; true at the end marker.
  auto appendEntries = [&](std::span<const uint8_t> bytes) {
    for (size_t offset = 0; offset + kEntrySize <= bytes.size(); offset += kEntrySize) {
      std::span<const uint8_t> slot = bytes.subspan(offset, kEntrySize);
      if (slot[0] == kEndOfDirectory) return true;
      // The mask drops the two high attribute bits. Only all four low bits together mark a piece
      // of a long name; a plain volume label, 08h, is kept for readLabel.
      if (slot[0] == kDeleted || (slot[11] & 0x3F) == kLongNameAttributes) continue;
      StoredEntry stored;
      std::memcpy(stored.entry.name.data(), slot.data(), stored.entry.name.size());
      if (slot[0] == kStoredAsE5) stored.entry.name[0] = static_cast<char>(kDeleted);
      stored.entry.attributes = slot[11];
      stored.entry.time = word(slot, 22);
      stored.entry.date = word(slot, 24);
      stored.entry.size = doubleWord(slot, 28);
      stored.firstCluster = word(slot, 26);
      // Only FAT32 keeps the upper half of the cluster number in this field, so it is left out for
      // the other types.
      if (geometry_.type == FatType::Fat32) {
        stored.firstCluster |= static_cast<uint32_t>(word(slot, 20)) << 16;
      }
      listing.entries.push_back(stored);
    }
    return false;
  };

  // On FAT12 and FAT16 the root is a fixed area ahead of the data, outside any chain, and is read
  // in one piece.
  if (id == 0 && geometry_.type != FatType::Fat32) {
    std::vector<uint8_t> root(static_cast<size_t>(geometry_.rootEntries) * kEntrySize);
    listing.end = disk.read(geometry_.rootOffset, root);
    if (listing.end == DiskFault::None) appendEntries(root);
    return listing;
  }
  uint32_t cluster = id == 0 ? geometry_.rootCluster : id;
  if (!isDataCluster(cluster)) {
    listing.end = DiskFault::GeneralFailure;
    return listing;
  }
  std::vector<uint8_t> bytes(geometry_.bytesPerCluster());
  // A cluster met twice means the chain loops; the set grows with the
  // clusters actually read, at most the volume's cluster count.
  std::unordered_set<uint32_t> visited;
  for (;;) {
    visited.insert(cluster);
    // Cluster 2 lies at the start of the data area, so cluster 5 is three clusters further on.
    listing.end =
        disk.read(geometry_.dataOffset + (cluster - 2) * geometry_.bytesPerCluster(), bytes);
    // The end marker finishes the directory even if its chain goes on; the rest of the chain is
    // then not checked.
    if (listing.end != DiskFault::None || appendEntries(bytes)) return listing;
    const uint32_t next = fatEntry(cluster);
    if (isEndOfChain(next)) return listing;
    if (!isDataCluster(next) || visited.contains(next)) {
      listing.end = DiskFault::GeneralFailure;
      return listing;
    }
    cluster = next;
  }
}

const FatFileSystem::Listing& FatFileSystem::listing(const SectorSource& disk, DirectoryId id) {
  if (auto known = listings_.find(id); known != listings_.end()) return known->second;
  Listing fresh = readListing(disk, id);
  // A damaged directory stays damaged while the image is unchanged, but a
  // read error is not kept: a retry after the user's answer must read again.
  if (fresh.end != DiskFault::None && fresh.end != DiskFault::GeneralFailure) {
    // The next listing that fails this way overwrites this one, so a caller must not hold the
    // reference across another call.
    unfinished_ = std::move(fresh);
    return unfinished_;
  }
  return listings_.emplace(id, std::move(fresh)).first->second;
}

DiskFault FatFileSystem::readLabel(const SectorSource& disk, std::array<char, 11>& label,
                                   bool& found) {
  // A label found ahead of a damaged spot still counts as success; the fault is reported only when
  // no label was met.
  const Listing& root = listing(disk, 0);
  for (const StoredEntry& stored : root.entries) {
    if ((stored.entry.attributes & kAttrVolumeLabel) != 0) {
      label = stored.entry.name;
      found = true;
      return DiskFault::None;
    }
  }
  found = false;
  return root.end;
}

DiskFault FatFileSystem::readSpace(VolumeSpace& space) const {
  space.bytesPerSector = geometry_.bytesPerSector;
  space.sectorsPerCluster = geometry_.sectorsPerCluster;
  space.bytesPerCluster = geometry_.bytesPerCluster();
  space.totalClusters = geometry_.clusterCount;
  space.freeClusters = 0;
  for (uint32_t cluster = 2; cluster - 2 < geometry_.clusterCount; ++cluster) {
    // Zero marks a free cluster. Bad clusters have a mark of their own and so count as used.
    if (fatEntry(cluster) == 0) ++space.freeClusters;
  }
  return DiskFault::None;
}

// Names must be in stored form, upper-case and blank padded, as they are compared whole. `id` is
// set only on success, and an empty path gives the root.
DiskFault FatFileSystem::openDirectory(const SectorSource& disk,
                                       std::span<const std::array<char, 11>> path, DirectoryId& id,
                                       bool& found) {
  // The directories from the root down to the current one: a name that leads
  // back into one of them is a directory that contains itself.
  std::vector<DirectoryId> trail{0};
  for (const std::array<char, 11>& name : path) {
    const Listing& current = listing(disk, trail.back());
    auto match = std::find_if(
        current.entries.begin(), current.entries.end(), [&](const StoredEntry& stored) {
          // A volume label may have the same name as a directory, so it must not match.
          return stored.entry.name == name && (stored.entry.attributes & kAttrVolumeLabel) == 0;
        });
    if (match == current.entries.end()) {
      found = false;
      // If the listing ended in a fault, the name may lie in the part not read, so the fault is
      // returned instead of a plain "not found".
      return current.end;
    }
    if ((match->entry.attributes & kAttrDirectory) == 0) {
      found = false;
      return DiskFault::None;
    }
    const DirectoryId next = directoryAt(match->firstCluster);
    if (next != 0 && !isDataCluster(next)) return DiskFault::GeneralFailure;
    if (isDotName(name)) {
      // ".." drops the current directory, then the entry's own cluster replaces the parent: a
      // trail of 0, 5, 9 with ".." pointing to 5 becomes 0, 5. "." replaces only the last element.
      if (isDotDotName(name) && trail.size() > 1) trail.pop_back();
      trail.back() = next;
      continue;
    }
    // This also catches a subdirectory whose first cluster is 0, since the root is in the trail
    // from the start.
    if (std::find(trail.begin(), trail.end(), next) != trail.end()) {
      return DiskFault::GeneralFailure;
    }
    trail.push_back(next);
  }
  id = trail.back();
  found = true;
  return DiskFault::None;
}

EntryRead FatFileSystem::readEntry(const SectorSource& disk, DirectoryId id, uint32_t index,
                                   DirectoryEntry& entry, DiskFault& fault) {
  // `index` counts the entries kept, not the slots on disk, so deleted entries and long-name
  // pieces leave no gaps.
  const Listing& directory = listing(disk, id);
  if (index < directory.entries.size()) {
    entry = directory.entries[index].entry;
    return EntryRead::Entry;
  }
  // Entries read before the damage are served first: with three of them, indexes 0 to 2 succeed
  // and 3 gives the fault.
  if (directory.end != DiskFault::None) {
    fault = directory.end;
    return EntryRead::Fault;
  }
  return EntryRead::End;
}

}  // namespace tarvin
