// Feeds arbitrary bytes to libdsk the way tarvin does: in a child process
// that decodes them into sectors. Whatever the child does (crash, hang, run
// out of memory), this process gets sectors or a reason, and goes on. The
// first byte chooses the name the image goes by, for the formats known by
// their extension. The child's coverage does not reach this process, so the
// sectors it made are read as a FAT volume here: inputs that decode into
// more of one are the ones kept.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fat_file_system.h"
#include "image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[] = {"disk.imd", "disk.jv3", "disk.cfi", "disk.img.gz"};
  const std::string name = kNames[data[0] % 4];
  const int file = ::memfd_create("fuzzed-image", MFD_CLOEXEC);
  if (file < 0) return 0;
  if (::write(file, data + 1, size - 1) == static_cast<ssize_t>(size - 1)) {
    tarvin::DecodedImage decoded;
    std::string reason;
    const tarvin::DiskFault fault =
        tarvin::decodeImageApart("/proc/self/fd/" + std::to_string(file), name, decoded, reason);
    if (fault != tarvin::DiskFault::None && reason.empty()) __builtin_trap();
    if (decoded.bytes.size() > tarvin::kMostDecodedBytes) __builtin_trap();
    std::unique_ptr<tarvin::FatFileSystem> fat;
    if (tarvin::FatFileSystem::mount(decoded, fat) == tarvin::DiskFault::None) {
      std::array<char, 11> label{};
      bool found = false;
      fat->readLabel(decoded, label, found);
    }
  }
  ::close(file);
  return 0;
}
