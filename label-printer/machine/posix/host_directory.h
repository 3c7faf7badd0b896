// A host directory shown as a DOS disk: its files under 8.3 names, sorted by
// host name so that the order is stable, with "." and ".." in every
// subdirectory as DOS keeps them. No volume label.
//
// Symbolic links to files show the file they point at; symbolic links to
// directories are not followed and do not appear at all, nor do dangling
// links, links that loop, and special files (FIFOs, sockets, devices).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "volume.h"

namespace tarvin {

// A host file system of `blocks` blocks, `freeBlocks` of them free to the
// user, as DOS reported a drive: at most 65,535 clusters of at most 32K. A
// larger one shows as 65,535 clusters of 32K (2 GB) with the same share free.
VolumeSpace dosSpaceOf(uint64_t blockSize, uint64_t blocks, uint64_t freeBlocks);

class HostDirectory {
 public:
  explicit HostDirectory(std::string root) : root_(std::move(root)) {}

  DiskFault readSpace(VolumeSpace& space) const;
  DiskFault openDirectory(std::span<const std::array<char, 11>> path, DirectoryId& id, bool& found);
  // Index 0 lists the directory afresh; later indexes continue that listing,
  // so its aliases and order hold for the whole search.
  EntryRead readEntry(DirectoryId id, uint32_t index, DirectoryEntry& entry, DiskFault& fault);

 private:
  struct Listing {
    std::vector<DirectoryEntry> entries;
    std::vector<std::string> hostNames;  // beside entries; empty for "." and ".."
  };
  using HostPath = std::vector<std::string>;  // names below the root

  // Lists the directory at `path`; `gone` when it no longer exists.
  DiskFault list(const HostPath& path, Listing& listing, bool& gone) const;
  DirectoryId idOf(const HostPath& path);

  std::string root_;
  std::vector<HostPath> paths_{HostPath{}};  // indexed by DirectoryId; 0 is the root
  std::map<HostPath, DirectoryId> ids_{{HostPath{}, 0}};
  std::unordered_map<DirectoryId, Listing> listings_;
};

}  // namespace tarvin
