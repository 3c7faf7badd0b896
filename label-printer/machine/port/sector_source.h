// The bytes of a disk as the FAT reader takes them: an image file or a block
// device on the host, or memory in tests and fuzzing. Read only.
#pragma once

#include <cstdint>
#include <span>

#include "volume.h"

namespace tarvin {

class SectorSource {
 public:
  virtual ~SectorSource() = default;

  // Bytes the disk holds.
  virtual uint64_t size() const = 0;

  // Exactly bytes.size() bytes at `offset`. A read that ends early is a
  // DataError; a host fault comes back as the DOS fault it raises.
  virtual DiskFault read(uint64_t offset, std::span<uint8_t> bytes) const = 0;
};

}  // namespace tarvin
