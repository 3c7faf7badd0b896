// An in-memory volume for the machine's tests: directories of entries, a
// label, a geometry, and a fault that every call raises while it is set.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "volume.h"

namespace tarvin {

class FakeVolume : public Volume {
 public:
  struct Shared {
    DiskFault fault = DiskFault::None;  // raised by every call while set
    std::string faultReason;            // what faultReason() tells
    int calls = 0;
  };

  // `shared` outlives the volume, so a test keeps control after handing the
  // volume to the machine.
  explicit FakeVolume(Shared& shared) : shared_(shared) { directories_[0]; }

  void setLabel(std::string_view label);
  void setSpace(VolumeSpace space) { space_ = space; }
  // Adds an entry to the directory reached by `path` ("" is the root,
  // "WORK\\OLD" below it); a directory entry makes the directory it names.
  void add(std::string_view path, std::string_view name, uint8_t attributes, uint32_t size = 0,
           uint16_t date = 0, uint16_t time = 0);

  DiskFault readLabel(std::array<char, 11>& label, bool& found) override;
  DiskFault readSpace(VolumeSpace& space) override;
  DiskFault openDirectory(std::span<const std::array<char, 11>> path, DirectoryId& id,
                          bool& found) override;
  EntryRead readEntry(DirectoryId id, uint32_t index, DirectoryEntry& entry,
                      DiskFault& fault) override;
  std::string faultReason() const override { return shared_.faultReason; }

 private:
  DirectoryId find(std::string_view path) const;

  Shared& shared_;
  std::map<DirectoryId, std::vector<DirectoryEntry>> directories_;
  std::map<std::string, DirectoryId> paths_{{"", 0}};
  VolumeSpace space_{};
};

}  // namespace tarvin
