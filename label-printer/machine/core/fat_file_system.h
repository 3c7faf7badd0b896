// A FAT12, FAT16 or FAT32 file system read straight from its sectors, the way
// DOS's own file system layer reads a diskette: boot sector parameters, the
// active FAT, directories by their cluster chains. A chain that meets a
// cluster twice is damaged, so no image can make a walk loop. The source is
// handed in at every call: the host opens its image afresh for each one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "sector_source.h"
#include "volume.h"

namespace tarvin {

enum class FatType : uint8_t { Fat12, Fat16, Fat32 };

// The boot sector's parameters, checked and turned into byte offsets.
struct FatGeometry {
  FatType type = FatType::Fat12;
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint32_t clusterCount = 0;  // data clusters, numbered 2 .. clusterCount + 1
  uint64_t fatOffset = 0;     // the FAT that is read (the active one on FAT32)
  uint64_t rootOffset = 0;    // FAT12/16: the fixed root directory
  uint32_t rootEntries = 0;   // FAT12/16: its number of 32-byte entries
  uint32_t rootCluster = 0;   // FAT32: the root directory's first cluster
  uint64_t dataOffset = 0;    // cluster 2

  uint64_t bytesPerCluster() const {
    return static_cast<uint64_t>(bytesPerSector) * sectorsPerCluster;
  }
};

// Checks the parameters of `bootSector`; UnknownMedium when they do not
// describe a FAT volume.
DiskFault readFatGeometry(std::span<const uint8_t, 512> bootSector, FatGeometry& geometry);

class FatFileSystem {
 public:
  // Checks the boot sector of `disk` and loads its FAT. A boot sector
  // without valid parameters is read as a DOS 1 diskette when the FAT's media
  // byte names one of the size of the disk. A disk shorter than the boot
  // sector is UnknownMedium.
  static DiskFault mount(const SectorSource& disk, std::unique_ptr<FatFileSystem>& mounted);

  DiskFault readLabel(const SectorSource& disk, std::array<char, 11>& label, bool& found);
  DiskFault readSpace(VolumeSpace& space) const;
  DiskFault openDirectory(const SectorSource& disk, std::span<const std::array<char, 11>> path,
                          DirectoryId& id, bool& found);
  EntryRead readEntry(const SectorSource& disk, DirectoryId id, uint32_t index,
                      DirectoryEntry& entry, DiskFault& fault);

 private:
  struct StoredEntry {
    DirectoryEntry entry;
    uint32_t firstCluster = 0;
  };
  // A directory's entries up to its end marker or the fault that cut it short.
  struct Listing {
    std::vector<StoredEntry> entries;
    DiskFault end = DiskFault::None;
  };

  FatFileSystem(const FatGeometry& geometry, std::vector<uint8_t> fat)
      : geometry_(geometry), fat_(std::move(fat)) {}

  uint32_t fatEntry(uint32_t cluster) const;
  bool isDataCluster(uint32_t cluster) const;
  bool isEndOfChain(uint32_t value) const;
  // The directory id a directory entry's first cluster names (0 = root).
  DirectoryId directoryAt(uint32_t firstCluster) const;
  const Listing& listing(const SectorSource& disk, DirectoryId id);
  Listing readListing(const SectorSource& disk, DirectoryId id) const;

  FatGeometry geometry_;
  std::vector<uint8_t> fat_;
  std::unordered_map<DirectoryId, Listing> listings_;  // none that ended in a read error
  Listing unfinished_;
};

}  // namespace tarvin
