// Feeds arbitrary bytes to the FAT reader as an image and walks all of it:
// whatever the bytes, every call must end with an entry, the end or a fault.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int image = ::memfd_create("fat-image", MFD_CLOEXEC);
  if (image < 0 || ::ftruncate(image, 0) != 0) return 0;
  if (size > 0 && ::pwrite(image, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  std::unique_ptr<tarvin::Volume> volume =
      tarvin::openHostVolume("/proc/self/fd/" + std::to_string(image));

  std::array<char, 11> label{};
  bool found = false;
  volume->readLabel(label, found);
  tarvin::VolumeSpace space;
  volume->readSpace(space);

  std::vector<std::array<char, 11>> path;
  std::function<void()> visit = [&] {
    tarvin::DirectoryId id = 0;
    if (path.size() > 8 || volume->openDirectory(path, id, found) != tarvin::DiskFault::None ||
        !found) {
      return;
    }
    tarvin::DirectoryEntry entry;
    tarvin::DiskFault fault = tarvin::DiskFault::None;
    for (uint32_t index = 0; volume->readEntry(id, index, entry, fault) == tarvin::EntryRead::Entry;
         ++index) {
      if ((entry.attributes & tarvin::kAttrDirectory) != 0 && entry.name[0] != '.') {
        path.push_back(entry.name);
        visit();
        path.pop_back();
      }
    }
  };
  visit();
  return 0;
}
