#include "drive_paths.h"

#include <algorithm>

namespace tarvin {

std::array<std::string, kHostDrives> drivePaths(
    const std::function<const char*(const char*)>& environment,
    const std::string& currentDirectory) {
  std::array<std::string, kHostDrives> paths;
  for (int index = 0; index < kHostDrives; ++index) {
    const std::string name = std::string("TARVIN_") + static_cast<char>('A' + index);
    const char* value = environment(name.c_str());
    if (value != nullptr) paths[index] = value;
  }
  if (std::all_of(paths.begin(), paths.end(), [](const std::string& p) { return p.empty(); })) {
    paths[0] = currentDirectory;
  }
  return paths;
}

}  // namespace tarvin
