// A FAT image file or block device as the FAT reader's sectors, opened for
// the length of one volume call and read with pread. Host errors come back as
// the disk faults DOS raises.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "sector_source.h"
#include "volume.h"

namespace tarvin {

// What the image was when it was opened: a change of any field means the
// volume may have changed and nothing read earlier can be trusted.
struct ImageIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNanoseconds = 0;
  int64_t changedNanoseconds = 0;
  std::array<uint8_t, 512> bootSector{};  // catches a medium swapped in a block device

  bool operator==(const ImageIdentity&) const = default;
};

class ImageFile final : public SectorSource {
 public:
  ImageFile() = default;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;
  ~ImageFile() override;

  // Opens the regular file or block device at `path` and reads its first 512
  // bytes (all of a shorter file) into identity().bootSector. Anything else
  // (a FIFO, a character device) is UnknownMedium.
  DiskFault open(const std::string& path);

  DiskFault read(uint64_t offset, std::span<uint8_t> bytes) const override;
  uint64_t size() const override { return identity_.size; }
  const ImageIdentity& identity() const { return identity_; }

 private:
  int descriptor_ = -1;
  ImageIdentity identity_;
};

// Whether `status`, of a regular file, is that of the file `identity` was taken of, unchanged:
// a write to it or a file put in its place changes its status.
bool unchangedFile(const struct stat& status, const ImageIdentity& identity);

// The fault a failed open(2) or stat(2) of a drive's host path raises.
DiskFault faultOfOpenError(int error);

}  // namespace tarvin
