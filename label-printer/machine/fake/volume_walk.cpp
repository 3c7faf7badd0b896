/*
 * Reads a volume through its public calls and records what they give, so that two walks can be
 * compared as text. The walk takes label and space first, then goes through the directories depth
 * first, opening each one from the root by its full path. The first fault, unopenable directory or
 * excessive depth ends it, and what was found so far stays in the result.
 */
#include "volume_walk.h"

#include <functional>
#include <sstream>

namespace tarvin {

std::array<char, 11> dosName(const std::string& padded) {
  std::array<char, 11> name;
  name.fill(' ');
  // Copies at most 11 characters over the blanks, so "README" ends in five blanks. A dot gets no
  // special treatment.
  padded.copy(name.data(), name.size());
  return name;
}

std::string nameText(const std::array<char, 11>& name) {
  return std::string(name.begin(), name.end());
}

VolumeWalk walkVolume(Volume& volume) {
  VolumeWalk walk;
  walk.fault = volume.readLabel(walk.label, walk.hasLabel);
  if (walk.fault != DiskFault::None) return walk;
  walk.fault = volume.readSpace(walk.space);
  if (walk.fault != DiskFault::None) return walk;

  // A std::function, so that the lambda can call itself. Returning false stops every level above
  // as well.
  std::function<bool(std::vector<std::array<char, 11>>&, const std::string&)> visit =
      [&](std::vector<std::array<char, 11>>& path, const std::string& text) {
        // The root has an empty path, so sixteen levels below it are read and the seventeenth
        // stops the walk.
        if (path.size() > 16) {
          walk.tooDeep = true;
          return false;
        }
        DirectoryId id = 0;
        bool found = false;
        walk.fault = volume.openDirectory(path, id, found);
        if (walk.fault != DiskFault::None) return false;
        const std::string shown = text.empty() ? "/" : text;
        if (!found) {
          walk.notFound = shown;
          return false;
        }
        walk.directories.push_back({shown, {}, path});
        // An index, not a reference: visiting subdirectories appends to the same vector, which may
        // move its elements.
        const size_t mine = walk.directories.size() - 1;
        DirectoryEntry entry;
        for (uint32_t index = 0;; ++index) {
          DiskFault fault = DiskFault::None;
          EntryRead read = volume.readEntry(id, index, entry, fault);
          if (read == EntryRead::End) break;
          if (read == EntryRead::Fault) {
            walk.fault = fault;
            return false;
          }
          walk.directories[mine].entries.push_back(entry);
          // The entry is already recorded; this only decides whether to descend. The dot test
          // skips "." and "..", which would lead back into directories being walked.
          if ((entry.attributes & kAttrDirectory) == 0 ||
              (entry.attributes & kAttrVolumeLabel) != 0 || entry.name[0] == '.') {
            continue;
          }
          std::string name = nameText(entry.name);
          path.push_back(entry.name);
          // Trailing blanks are cut from the shown text only; the path keeps the padded name that
          // openDirectory needs. For an all-blank name, npos + 1 wraps to 0 and the text is empty.
          const bool carryOn =
              visit(path, text + "/" + name.substr(0, name.find_last_not_of(' ') + 1));
          path.pop_back();
          if (!carryOn) return false;
        }
        return true;
      };
  std::vector<std::array<char, 11>> root;
  visit(root, "");
  return walk;
}

CallFaults faultOfEachCall(Volume& volume) {
  CallFaults faults;
  std::array<char, 11> label{};
  bool found = false;
  faults[0] = volume.readLabel(label, found);
  VolumeSpace space;
  faults[1] = volume.readSpace(space);
  DirectoryId id = 0;
  faults[2] = volume.openDirectory({}, id, found);
  DirectoryEntry entry;
  DiskFault fault = DiskFault::None;
  // Uses the root's fixed id 0, so the call can be made even if openDirectory failed. End counts
  // as success.
  faults[3] = volume.readEntry(0, 0, entry, fault) == EntryRead::Fault ? fault : DiskFault::None;
  return faults;
}

std::string describe(const VolumeWalk& walk) {
  std::ostringstream out;
  out << "fault " << static_cast<int>(walk.fault) << (walk.tooDeep ? " too deep" : "") << "\n";
  if (!walk.notFound.empty()) out << "not found " << walk.notFound << "\n";
  out << "label ";
  if (walk.hasLabel) {
    out << "[" << nameText(walk.label) << "]\n";
  } else {
    out << "none\n";
  }
  out << "space " << walk.space.bytesPerSector << "x" << walk.space.sectorsPerCluster << " "
      << walk.space.freeClusters << "/" << walk.space.totalClusters << "\n";
  for (const ListedDirectory& directory : walk.directories) {
    out << directory.path << "\n";
    for (const DirectoryEntry& entry : directory.entries) {
      // The int conversion keeps the attribute byte from printing as a character. Hex lasts
      // through date and time; the size is decimal again.
      out << "  [" << nameText(entry.name) << "] " << std::hex << int{entry.attributes} << " "
          << entry.date << " " << entry.time << std::dec << " " << entry.size << "\n";
    }
  }
  return out.str();
}

}  // namespace tarvin
