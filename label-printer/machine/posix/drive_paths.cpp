/*
 * Reads the drive settings from the environment through a lookup the caller passes in, building
 * each variable's name from the drive's index, so index 1 asks for TARVIN_B and
 * TARVIN_B_PARTITION.
 */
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
  // The fallback needs all letters empty: with only TARVIN_B set, A: stays empty.
  if (std::all_of(paths.begin(), paths.end(), [](const std::string& p) { return p.empty(); })) {
    paths[0] = currentDirectory;
  }
  return paths;
}

std::array<int, kHostDrives> drivePartitions(
    const std::function<const char*(const char*)>& environment) {
  // More than any table holds, and far from overflowing an int.
  constexpr int kHighestNumber = 9999;
  std::array<int, kHostDrives> partitions{};
  for (int index = 0; index < kHostDrives; ++index) {
    const std::string name = std::string("TARVIN_") + static_cast<char>('A' + index) + "_PARTITION";
    const char* value = environment(name.c_str());
    if (value == nullptr || *value == 0) continue;
    int number = 0;
    for (const char* c = value; *c != 0 && number >= 0; ++c) {
      // Once negative, the number ends the loop, so "12x" goes 1, 12, -1. The limit is checked
      // before multiplying, which keeps the result at 99,999 or less.
      number = *c >= '0' && *c <= '9' && number <= kHighestNumber ? number * 10 + (*c - '0') : -1;
    }
    partitions[index] = number >= 1 && number <= kHighestNumber ? number : -1;
  }
  return partitions;
}

}  // namespace tarvin
