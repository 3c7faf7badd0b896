// A bounded walk of a whole volume, for tests and fuzzing, and the helpers
// that name its entries.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "volume.h"

namespace tarvin {

std::array<char, 11> dosName(const std::string& padded);  // "README  TXT"
std::string nameText(const std::array<char, 11>& name);

struct ListedDirectory {
  std::string path;  // "/" or "/WORK/OLD"
  std::vector<DirectoryEntry> entries;
  std::vector<std::array<char, 11>> names;  // the path as openDirectory takes it
};

// Everything a volume shows: label, space and every directory, depth first,
// up to the first fault. Directories nest at most 16 deep, so that a volume
// that failed to catch a loop ends the walk instead of hanging it.
struct VolumeWalk {
  DiskFault fault = DiskFault::None;
  bool hasLabel = false;
  std::array<char, 11> label{};
  VolumeSpace space;
  std::vector<ListedDirectory> directories;
  bool tooDeep = false;
  // A directory that was listed but could not be opened by its path; the walk
  // ends there.
  std::string notFound;

  // Read to the end without a fault or a surprise.
  bool complete() const { return fault == DiskFault::None && !tooDeep && notFound.empty(); }
};
VolumeWalk walkVolume(Volume& volume);
// A readable dump of a walk, for comparing two of them.
std::string describe(const VolumeWalk& walk);

// The fault of each call the volume offers, made on the root directory in the
// order readLabel, readSpace, openDirectory, readEntry; None for a call that
// succeeds.
using CallFaults = std::array<DiskFault, 4>;
CallFaults faultOfEachCall(Volume& volume);
inline CallFaults everyCallFails(DiskFault fault) {
  return {fault, fault, fault, fault};
}

}  // namespace tarvin
