// Feeds arbitrary bytes to the partition table reader as a disk in memory,
// and mounts every partition it finds: whatever the tables say, no read
// leaves the disk or its partition, and no chain of tables loops.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fat_file_system.h"
#include "memory_disk.h"
#include "partition_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tarvin::MemoryDisk disk({data, data + size});
  std::vector<tarvin::Partition> partitions;
  bool partitioned = false;
  if (tarvin::readPartitions(disk, partitions, partitioned) != tarvin::DiskFault::None) return 0;
  for (const tarvin::Partition& partition : partitions) {
    if (partition.offset + partition.size > size) __builtin_trap();
    const tarvin::PartitionSource inPartition(disk, partition);
    std::unique_ptr<tarvin::FatFileSystem> fat;
    if (tarvin::FatFileSystem::mount(inPartition, fat) != tarvin::DiskFault::None) continue;
    std::array<char, 11> label{};
    bool found = false;
    fat->readLabel(inPartition, label, found);
  }
  return 0;
}
