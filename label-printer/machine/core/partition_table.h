// The partitions of a hard disk, card or stick image: an MBR table with its
// primary partitions (1 to 4) and the logical ones of an extended partition
// (from 5, in the order of their chain), or a GUID table (numbered by their
// entries, from 1). A disk whose first sector is a FAT boot sector has no
// table: it is one volume.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sector_source.h"

namespace tarvin {

struct Partition {
  int number = 0;
  bool fat = false;       // its type says FAT (or, in a GUID table, DOS-readable data)
  bool extended = false;  // an MBR entry that holds the tables of the logical partitions
  uint64_t offset = 0;
  uint64_t size = 0;
};

// The partitions `disk` holds, none beyond its end; empty when its first
// sector is no partition table. A chain of extended partitions is followed
// only so far: a loop cannot make it endless.
DiskFault readPartitions(const SectorSource& disk, std::vector<Partition>& partitions,
                         bool& partitioned);

// The sectors of one partition as a disk of their own.
class PartitionSource final : public SectorSource {
 public:
  PartitionSource(const SectorSource& disk, const Partition& partition)
      : disk_(disk), offset_(partition.offset), size_(partition.size) {}

  uint64_t size() const override { return size_; }
  DiskFault read(uint64_t offset, std::span<uint8_t> bytes) const override;

 private:
  const SectorSource& disk_;
  uint64_t offset_;
  uint64_t size_;
};

}  // namespace tarvin
