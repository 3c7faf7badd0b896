// A disk as DOS's file system layer sees it: a volume label, directories of
// 32-byte-style entries in directory order, and the cluster geometry for the
// free-space call. Read only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tarvin {

// What went wrong, as the DOS critical-error code the fault raises.
enum class DiskFault : uint8_t {
  None = 0xFF,
  NotReady = 2,        // image or device missing, no medium
  DataError = 4,       // a read failed
  UnknownMedium = 7,   // not a FAT volume (boot sector parameters rejected)
  SectorNotFound = 8,  // a captured sector whose ID no revolution holds
  GeneralFailure = 12  // damaged FAT or directory: cluster out of range, chain loop
};

// Directory entry attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolumeLabel = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

struct DirectoryEntry {
  std::array<char, 11> name{};  // 8 + 3 characters as stored, blank padded ("README  TXT")
  uint8_t attributes = 0;
  uint16_t time = 0;  // DOS packed time
  uint16_t date = 0;  // DOS packed date
  uint32_t size = 0;
};

struct VolumeSpace {
  uint64_t bytesPerCluster = 0;
  uint64_t totalClusters = 0;
  uint64_t freeClusters = 0;
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
};

// Names one directory of a volume for as long as the volume is unchanged.
// Opaque to the caller; 0 is always the root directory.
using DirectoryId = uint32_t;

enum class EntryRead : uint8_t { Entry, End, Fault };

class Volume {
 public:
  virtual ~Volume() = default;

  // The 11 characters of the label entry in the root directory; `found` is
  // false when the volume has none.
  virtual DiskFault readLabel(std::array<char, 11>& label, bool& found) = 0;

  // Cluster geometry and free space.
  virtual DiskFault readSpace(VolumeSpace& space) = 0;

  // The directory reached from the root through the 8.3 names of `path`
  // (each blank padded to 11 characters, as stored). `found` is false when a
  // component is missing or not a directory.
  virtual DiskFault openDirectory(std::span<const std::array<char, 11>> path, DirectoryId& id,
                                  bool& found) = 0;

  // Entry number `index` (0-based, in directory order, every kind of entry
  // included except deleted and long-name ones) of directory `id`. `fault` is
  // set only when the result is EntryRead::Fault.
  virtual EntryRead readEntry(DirectoryId id, uint32_t index, DirectoryEntry& entry,
                              DiskFault& fault) = 0;

  // Why the last call failed, for the user, where the fault code alone does
  // not tell it (a partition that is not there, a container to convert);
  // empty otherwise.
  virtual std::string faultReason() const { return {}; }

  // How the volume was found in what the host holds, for a catalogue ("raw", "gzip",
  // "ImageDisk, partition 2", "folder"), as of the last call; empty when it does not tell.
  virtual std::string readAs() const { return {}; }
};

}  // namespace tarvin
