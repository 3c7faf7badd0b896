/*
 * Serves directory entries, a label and space figures from memory. One map holds the entries of
 * each directory by id and another turns a path into that id; add fills both, openDirectory looks
 * up the path and readEntry then walks the entries by index. The four read calls first count
 * themselves in the shared state and return its fault, if set, before touching their other
 * results.
 */
#include "fake_volume.h"

#include "dos_names.h"

namespace tarvin {

// The label is an ordinary entry of the root, padded with spaces, so readEntry on the root lists
// it as well.
void FakeVolume::setLabel(std::string_view label) {
  DirectoryEntry entry;
  entry.name.fill(' ');
  std::copy(label.begin(), label.end(), entry.name.begin());
  entry.attributes = kAttrVolumeLabel;
  directories_[0].push_back(entry);
}

DirectoryId FakeVolume::find(std::string_view path) const {
  // An unknown path throws std::out_of_range, so a test must add a parent directory before
  // anything inside it.
  return paths_.at(std::string(path));
}

void FakeVolume::add(std::string_view path, std::string_view name, uint8_t attributes,
                     uint32_t size, uint16_t date, uint16_t time) {
  DirectoryEntry entry;
  entry.name = toStoredName(name);
  entry.attributes = attributes;
  entry.size = size;
  entry.date = date;
  entry.time = time;
  directories_[find(path)].push_back(entry);
  if ((attributes & kAttrDirectory) != 0) {
    // Directories are never removed and the root takes id 0 in the constructor, so the size is the
    // next free id: 1 for the first directory added.
    const auto id = static_cast<DirectoryId>(directories_.size());
    // The bare subscript creates the empty list; without it, reading a directory that has no
    // entries would give a fault instead of End.
    directories_[id];
    paths_[path.empty() ? std::string(name) : std::string(path) + "\\" + std::string(name)] = id;
  }
}

DiskFault FakeVolume::readLabel(std::array<char, 11>& label, bool& found) {
  ++shared_.calls;
  if (shared_.fault != DiskFault::None) return shared_.fault;
  found = false;
  // The loop runs on after a match, so the last label added wins.
  for (const DirectoryEntry& entry : directories_[0]) {
    if ((entry.attributes & kAttrVolumeLabel) != 0) {
      label = entry.name;
      found = true;
    }
  }
  return DiskFault::None;
}

DiskFault FakeVolume::readSpace(VolumeSpace& space) {
  ++shared_.calls;
  if (shared_.fault != DiskFault::None) return shared_.fault;
  space = space_;
  return DiskFault::None;
}

DiskFault FakeVolume::openDirectory(std::span<const std::array<char, 11>> path, DirectoryId& id,
                                    bool& found) {
  ++shared_.calls;
  if (shared_.fault != DiskFault::None) return shared_.fault;
  // An empty path leaves the key empty, which paths_ maps to the root. Otherwise the joined
  // components must match the spelling given to add, such as WORK\OLD.
  std::string key;
  for (const std::array<char, 11>& component : path) {
    if (!key.empty()) key += '\\';
    key += displayName(component);
  }
  const auto at = paths_.find(key);
  found = at != paths_.end();
  if (found) id = at->second;
  return DiskFault::None;
}

EntryRead FakeVolume::readEntry(DirectoryId id, uint32_t index, DirectoryEntry& entry,
                                DiskFault& fault) {
  ++shared_.calls;
  if (shared_.fault != DiskFault::None) {
    fault = shared_.fault;
    return EntryRead::Fault;
  }
  // A search record can name any id; the FAT reader answers one it never
  // handed out with a general failure, and so does the fake.
  const auto directory = directories_.find(id);
  if (directory == directories_.end()) {
    fault = DiskFault::GeneralFailure;
    return EntryRead::Fault;
  }
  const std::vector<DirectoryEntry>& entries = directory->second;
  if (index >= entries.size()) return EntryRead::End;
  entry = entries[index];
  return EntryRead::Entry;
}

}  // namespace tarvin
