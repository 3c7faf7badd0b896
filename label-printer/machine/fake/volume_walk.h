// Helpers for the volume tests: temporary folders, running mkfs.fat and
// mtools, and a bounded walk of a whole volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "volume.h"

namespace tarvin::testing {

// A fresh folder under the system's temporary directory, removed at the end.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes mkfs.fat and mtools usable from the tests: sbin on PATH, mtools'
// geometry check off, C locale, UTC.
void prepareDiskTools();

// Runs a shell command; its standard output, or a gtest failure naming the
// command when it exits with a non-zero status.
std::string runCommand(const std::string& command);

std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Overwrites bytes of an existing file in place.
void patchFile(const std::string& path, size_t offset, const std::vector<uint8_t>& bytes);

std::array<char, 11> dosName(const std::string& padded);  // "README  TXT"
std::string nameText(const std::array<char, 11>& name);

struct ListedDirectory {
  std::string path;  // "/" or "/WORK/OLD"
  std::vector<DirectoryEntry> entries;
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
};
VolumeWalk walkVolume(Volume& volume);
// A readable dump of a walk, for comparing two of them.
std::string describe(const VolumeWalk& walk);

}  // namespace tarvin::testing
