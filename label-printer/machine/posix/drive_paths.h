// Which host path each drive letter reads: TARVIN_A to TARVIN_H, each a FAT
// image, a block device or a directory; with none set, A: is the current
// directory.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace tarvin {

inline constexpr int kHostDrives = 8;

// `environment` looks a variable up (nullptr when unset); an empty value
// counts as unset. Unconfigured letters are empty.
std::array<std::string, kHostDrives> drivePaths(
    const std::function<const char*(const char*)>& environment,
    const std::string& currentDirectory);

// The partition each drive reads on a partitioned disk: TARVIN_A_PARTITION
// to TARVIN_H_PARTITION, a number from 1; 0 when unset (the first FAT
// partition), -1 when the value is no such number.
std::array<int, kHostDrives> drivePartitions(
    const std::function<const char*(const char*)>& environment);

}  // namespace tarvin
