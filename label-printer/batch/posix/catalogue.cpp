#include "catalogue.h"

#include <array>
#include <cstdio>
#include <vector>

#include "csv_row.h"
#include "dos_names.h"

namespace tarvin::batch {
namespace {

const std::vector<std::string> kHeader = {
    "kind",           "image",      "sha256",    "read_as",   "volume_label",  "total_bytes",
    "used_bytes",     "free_bytes", "files",     "folders",   "oldest_file",   "newest_file",
    "names_left_off", "status",     "file_path", "file_size", "file_modified", "file_attributes"};
constexpr size_t kFilePathField = 14;

// Folders the walk enters at most: a damaged directory can name its own parent as a
// subfolder, which would otherwise never end.
constexpr uint64_t kMostFolders = 65536;

// A DOS date and time as ISO 8601 ("1987-03-15T12:00:00"); empty when the date is no date.
std::string isoDateTime(uint16_t date, uint16_t time) {
  const int day = date & 0x1F;
  const int month = (date >> 5) & 0x0F;
  const int year = (date >> 9) + 1980;
  if (day == 0 || month == 0 || month > 12) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                (time >> 11) & 0x1F, (time >> 5) & 0x3F, (time & 0x1F) * 2);
  return text;
}

std::string attributeLetters(uint8_t attributes) {
  std::string letters;
  if ((attributes & kAttrReadOnly) != 0) letters += 'R';
  if ((attributes & kAttrHidden) != 0) letters += 'H';
  if ((attributes & kAttrSystem) != 0) letters += 'S';
  if ((attributes & kAttrArchive) != 0) letters += 'A';
  return letters;
}

// The files and folders below the root, counted and with their rows, as the volume lists them.
struct Walk {
  Volume& volume;
  bool withRows;
  const std::string& image;
  uint64_t files = 0;
  uint64_t folders = 0;
  uint32_t oldest = UINT32_MAX;  // date << 16 | time of the oldest file with a date
  uint32_t newest = 0;
  std::string rows;
  bool faulted = false;
  std::string problemPath;  // the folder a fault stopped the walk in

  void folder(std::vector<StoredName>& path, const std::string& dosPath) {
    DirectoryId id = 0;
    bool found = false;
    if (volume.openDirectory(path, id, found) != DiskFault::None || !found) {
      return stop(dosPath);
    }
    DirectoryEntry entry;
    DiskFault fault = DiskFault::None;
    for (uint32_t index = 0;; ++index) {
      const EntryRead read = volume.readEntry(id, index, entry, fault);
      if (read == EntryRead::End) return;
      if (read == EntryRead::Fault) return stop(dosPath);
      if (entry.name[0] == '.' || (entry.attributes & kAttrVolumeLabel) != 0) continue;
      const std::string name = dosPath + "\\" + displayName(entry.name);
      if ((entry.attributes & kAttrDirectory) != 0) {
        ++folders;
        // Deeper than DOS's paths reach, and past the most folders, nothing is entered.
        if (name.size() > kMaxDirectoryPath || folders > kMostFolders) continue;
        path.push_back(entry.name);
        folder(path, name);
        path.pop_back();
        if (faulted) return;
        continue;
      }
      ++files;
      const uint32_t stamp = static_cast<uint32_t>(entry.date) << 16 | entry.time;
      if (!isoDateTime(entry.date, entry.time).empty()) {
        oldest = std::min(oldest, stamp);
        newest = std::max(newest, stamp);
      }
      if (withRows) {
        std::vector<std::string> fields(kHeader.size());
        fields[0] = "file";
        fields[1] = image;
        fields[kFilePathField] = name;
        fields[kFilePathField + 1] = std::to_string(entry.size);
        fields[kFilePathField + 2] = isoDateTime(entry.date, entry.time);
        fields[kFilePathField + 3] = attributeLetters(entry.attributes);
        rows += csvRow(fields);
      }
    }
  }

  void stop(const std::string& dosPath) {
    faulted = true;
    problemPath = dosPath.empty() ? "\\" : dosPath;
  }
};

std::string trimmedLabel(const std::array<char, 11>& label) {
  std::string text(label.begin(), label.end());
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

}  // namespace

VolumeFacts readVolumeFacts(Volume& volume, const std::string& image, bool withFiles) {
  VolumeFacts facts;
  VolumeSpace space;
  if (volume.readSpace(space) == DiskFault::None) {
    std::array<char, 11> label{};
    bool found = false;
    if (volume.readLabel(label, found) == DiskFault::None && found) {
      facts.label = trimmedLabel(label);
    }
    const uint64_t free = std::min(space.freeClusters, space.totalClusters);
    facts.totalBytes = std::to_string(space.totalClusters * space.bytesPerCluster);
    facts.usedBytes = std::to_string((space.totalClusters - free) * space.bytesPerCluster);
    facts.freeBytes = std::to_string(free * space.bytesPerCluster);
    Walk walk{volume, withFiles, image};
    std::vector<StoredName> path;
    walk.folder(path, "");
    facts.files = std::to_string(walk.files);
    facts.folders = std::to_string(walk.folders);
    if (walk.files > 0 && walk.oldest <= walk.newest) {
      facts.oldestFile = isoDateTime(static_cast<uint16_t>(walk.oldest >> 16),
                                     static_cast<uint16_t>(walk.oldest & 0xFFFF));
      facts.newestFile = isoDateTime(static_cast<uint16_t>(walk.newest >> 16),
                                     static_cast<uint16_t>(walk.newest & 0xFFFF));
    }
    if (walk.faulted) facts.problemFolder = walk.problemPath;
    facts.fileRows = std::move(walk.rows);
  }
  facts.readAs = volume.readAs();
  return facts;
}

Catalogue::Catalogue(std::FILE* file) : file_(file) {
  write(csvRow(kHeader));
}

void Catalogue::add(const ImageRow& row, const VolumeFacts& facts) {
  // The image's fields, in the header's order; those of a file's row stay empty.
  std::vector<std::string> fields = {
      "image",          row.path,         row.sha256,       facts.readAs, facts.label,
      facts.totalBytes, facts.usedBytes,  facts.freeBytes,  facts.files,  facts.folders,
      facts.oldestFile, facts.newestFile, row.namesLeftOff, row.status};
  fields.resize(kHeader.size());
  // The label may have been made before the walk met a folder it could not read.
  if (!facts.problemFolder.empty() && row.status == "ok") {
    fields[13] = "the folder " + facts.problemFolder + " could not be read";
  }
  write(csvRow(fields));
  write(facts.fileRows);
}

void Catalogue::write(const std::string& text) {
  if (text.empty() || !ok_) return;
  ok_ = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
}

}  // namespace tarvin::batch
