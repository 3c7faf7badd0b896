// Feeds arbitrary bytes to the FAT reader as a disk in memory and walks all
// of it: whatever the bytes, every call must end with an entry, the end or a
// fault, without a crash and without a loop.
#include <cstddef>
#include <cstdint>

#include "memory_disk.h"
#include "volume_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvin::testing::MemoryFatVolume volume({data, data + size});
  tarvin::testing::walkVolume(volume);
  return 0;
}
