/*
 * Reads from a byte array as if it were a disk, and puts a FAT file system on top of it as a
 * volume. Each volume call mounts first and passes a mount fault on, so the first call does the
 * mounting and later ones reuse fat_.
 */
#include "memory_disk.h"

#include <algorithm>

namespace tarvin {

DiskFault MemoryDisk::read(uint64_t offset, std::span<uint8_t> bytes) const {
  // Subtracting avoids overflow in offset plus size. On 100 bytes, 20 from offset 90 fail, as 10
  // remain.
  if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset) {
    // A refused read counts as having reached the end of the disk.
    furthestReach_ = std::max<uint64_t>(furthestReach_, bytes_.size());
    return DiskFault::DataError;
  }
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
  furthestReach_ = std::max<uint64_t>(furthestReach_, offset + bytes.size());
  return DiskFault::None;
}

DiskFault MemoryFatVolume::mount() {
  return fat_ ? DiskFault::None : FatFileSystem::mount(disk_, fat_);
}

DiskFault MemoryFatVolume::readLabel(std::array<char, 11>& label, bool& found) {
  if (DiskFault fault = mount(); fault != DiskFault::None) return fault;
  return fat_->readLabel(disk_, label, found);
}

DiskFault MemoryFatVolume::readSpace(VolumeSpace& space) {
  if (DiskFault fault = mount(); fault != DiskFault::None) return fault;
  return fat_->readSpace(space);
}

DiskFault MemoryFatVolume::openDirectory(std::span<const std::array<char, 11>> path,
                                         DirectoryId& id, bool& found) {
  if (DiskFault fault = mount(); fault != DiskFault::None) return fault;
  return fat_->openDirectory(disk_, path, id, found);
}

EntryRead MemoryFatVolume::readEntry(DirectoryId id, uint32_t index, DirectoryEntry& entry,
                                     DiskFault& fault) {
  // The result type has no room for the fault itself, so it goes out through the parameter.
  if (DiskFault failure = mount(); failure != DiskFault::None) {
    fault = failure;
    return EntryRead::Fault;
  }
  return fat_->readEntry(disk_, id, index, entry, fault);
}

}  // namespace tarvin
