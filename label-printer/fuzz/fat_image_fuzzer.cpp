// Feeds arbitrary bytes to the FAT reader as a disk in memory and walks all
// of it: whatever the bytes, every call must end with an entry, the end or a
// fault, without a crash and without a loop. The walk does not descend into
// "." and "..", so each directory is also opened through its own dot entries,
// and once more up from them, as DOS's path search does with "SUB\..\SUB".
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "memory_disk.h"
#include "volume_walk.h"

namespace {

using tarvin::DirectoryEntry;
using tarvin::DirectoryId;
using tarvin::DiskFault;
using tarvin::EntryRead;
using tarvin::Volume;

constexpr std::array<char, 11> kDotDot{'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Opens `path` and reads every entry of the directory it names.
void readThrough(Volume& volume, const std::vector<std::array<char, 11>>& path) {
  DirectoryId id = 0;
  bool found = false;
  if (volume.openDirectory(path, id, found) != DiskFault::None || !found) return;
  DirectoryEntry entry;
  DiskFault fault = DiskFault::None;
  for (uint32_t index = 0; volume.readEntry(id, index, entry, fault) == EntryRead::Entry; ++index) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvin::MemoryFatVolume volume({data, data + size});
  const tarvin::VolumeWalk walk = tarvin::walkVolume(volume);
  for (const tarvin::ListedDirectory& directory : walk.directories) {
    for (const DirectoryEntry& entry : directory.entries) {
      if (entry.name[0] != '.' || (entry.attributes & tarvin::kAttrDirectory) == 0) continue;
      std::vector<std::array<char, 11>> path = directory.names;
      path.push_back(entry.name);
      readThrough(volume, path);
      path.push_back(kDotDot);
      readThrough(volume, path);
    }
  }
  return 0;
}
