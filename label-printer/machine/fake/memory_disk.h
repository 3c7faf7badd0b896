// Disks held in memory, for tests and fuzzing: the FAT reader's sectors, and
// the FAT volume on them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fat_file_system.h"
#include "sector_source.h"
#include "volume.h"

namespace tarvin {

class MemoryDisk final : public SectorSource {
 public:
  explicit MemoryDisk(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  uint64_t size() const override { return bytes_.size(); }
  // A read past the end is a DataError, as on an image file that ends early.
  DiskFault read(uint64_t offset, std::span<uint8_t> bytes) const override;

  // The end of the furthest stretch a read asked for, within the disk.
  uint64_t furthestReach() const { return furthestReach_; }

 private:
  std::vector<uint8_t> bytes_;
  mutable uint64_t furthestReach_ = 0;
};

// The FAT volume on `bytes`, mounted at the first call and again after a
// mount that failed, as a drive whose image stays the same.
class MemoryFatVolume final : public Volume {
 public:
  explicit MemoryFatVolume(std::vector<uint8_t> bytes) : disk_(std::move(bytes)) {}

  const MemoryDisk& disk() const { return disk_; }

  DiskFault readLabel(std::array<char, 11>& label, bool& found) override;
  DiskFault readSpace(VolumeSpace& space) override;
  DiskFault openDirectory(std::span<const std::array<char, 11>> path, DirectoryId& id,
                          bool& found) override;
  EntryRead readEntry(DirectoryId id, uint32_t index, DirectoryEntry& entry,
                      DiskFault& fault) override;

 private:
  DiskFault mount();

  MemoryDisk disk_;
  std::unique_ptr<FatFileSystem> fat_;
};

}  // namespace tarvin
