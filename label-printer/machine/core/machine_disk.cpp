// The disk functions of the machine's DOS: drive selection, free space, the
// volume-label search by FCB and the directory search by path.
#include <algorithm>
#include <string>

#include "dos_names.h"
#include "dos_registers.h"
#include "machine.h"

namespace tarvin {
namespace {

// findFirst turns 18 into 2 when the search it starts gives nothing, so 18 from a first search
// means that a disk fault kept the directory from being opened.
constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorPathNotFound = 3;
constexpr uint16_t kErrorNoMoreFiles = 18;
constexpr uint16_t kInvalidDrive = 0xFFFF;
constexpr uint8_t kNotFound = 0xFF;

// The area of the disk a fault happened in, as AH bits 1-2 of a critical error.
constexpr uint8_t kAreaFat = 0x02;
constexpr uint8_t kAreaDirectory = 0x04;

constexpr size_t kMaxPathLength = 128;

// The 43-byte search record in the disk transfer area. Bytes 0 to 20 hold
// this machine's search state, so that a program may save the record and put
// it back before it continues the search.
constexpr uint16_t kSearchRecordSize = 43;
constexpr size_t kRecordDrive = 0;    // drive number, 1 = A:
constexpr size_t kRecordPattern = 1;  // 11 characters
constexpr size_t kRecordMask = 12;    // attribute mask
constexpr size_t kRecordNext = 13;    // index of the next entry to look at
constexpr size_t kRecordDirectory = 17;
constexpr size_t kRecordAttribute = 21;
constexpr size_t kRecordTime = 22;
constexpr size_t kRecordDate = 24;
constexpr size_t kRecordSize = 26;
constexpr size_t kRecordName = 30;  // 13 bytes, zero terminated

// Whether a search with attribute `mask` returns an entry: volume labels only
// when asked for, hidden, system and directory entries only when in the mask.
bool selectedBy(uint8_t mask, uint8_t attributes) {
  if ((attributes & kAttrVolumeLabel) != 0) return (mask & kAttrVolumeLabel) != 0;
  const uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory;
  // What is left is a special bit that the entry has and the mask lacks. With mask 12h (hidden and
  // directory) a system file, 04h, leaves 04h and is passed over, while a hidden one, 02h, leaves
  // 0. Read-only and archive bits play no part.
  return (attributes & special & ~mask) == 0;
}

}  // namespace

// Unconfigured letters below the highest one count too: with only A: and C: set the result is 3,
// not 2.
int Machine::driveCount() const {
  for (int index = kMaxDrives; index > 0; --index) {
    if (drives_[index - 1] != nullptr) return index;
  }
  return 0;
}

// Any index is allowed, since callers derive it from registers and from a record in program
// memory, where a drive byte of 0 comes in as -1. The pointer is borrowed: drives_ keeps the
// volume, and setDrive on that letter destroys it.
Volume* Machine::drive(int index) const {
  return index >= 0 && index < kMaxDrives ? drives_[index].get() : nullptr;
}

void Machine::setDrive(int index, std::unique_ptr<Volume> volume, std::string description) {
  if (index < 0 || index >= kMaxDrives) return;
  drives_[index] = std::move(volume);
  driveDescriptions_[index] = std::move(description);
}

// Runs operation until it succeeds or the critical-error answer is to ignore or fail; retries have
// no limit. Each retry calls operation anew, so it must be repeatable, and it hands its results
// over in variables captured by reference, which count only after Done.
template <typename Operation>
Machine::DiskOutcome Machine::withRetries(int driveIndex, uint8_t area, Operation operation) {
  for (;;) {
    const DiskFault fault = operation();
    if (fault == DiskFault::None) return DiskOutcome::Done;
    switch (criticalError(area, static_cast<uint8_t>(driveIndex), static_cast<uint8_t>(fault))) {
      case Answer::Retry:
        continue;
      case Answer::Ignore:
        return DiskOutcome::Ignored;
      case Answer::Fail:
        return DiskOutcome::Failed;
    }
  }
}

// A letter without a volume leaves the current drive as it was; AL gets the drive count either
// way.
void Machine::selectDisk(InterruptRegisters& r) {
  if (drive(low(r.dx)) != nullptr) currentDrive_ = low(r.dx);
  setLow(r.ax, static_cast<uint8_t>(driveCount()));
}

void Machine::freeSpace(InterruptRegisters& r) {
  const int index = low(r.dx) == 0 ? currentDrive_ : low(r.dx) - 1;
  Volume* volume = drive(index);
  if (volume == nullptr) {
    r.ax = kInvalidDrive;
    return;
  }
  VolumeSpace space;
  switch (withRetries(index, kAreaFat, [&] { return volume->readSpace(space); })) {
    case DiskOutcome::Done:
      break;
    case DiskOutcome::Ignored:  // plausible figures of an empty disk
      r.ax = 1;
      r.bx = 0;
      r.cx = 512;
      r.dx = 0;
      return;
    case DiskOutcome::Failed:
      r.ax = kInvalidDrive;
      return;
  }
  uint64_t sectorsPerCluster = space.sectorsPerCluster;
  uint64_t bytesPerSector = space.bytesPerSector;
  // A volume that gives no sector layout is described in 512-byte sectors: a cluster of 4096 bytes
  // becomes 8 of them. The floor of 1 keeps a smaller cluster from counting as 0 sectors, which
  // the doubling below could not raise.
  if (sectorsPerCluster == 0 || bytesPerSector == 0) {
    bytesPerSector = 512;
    sectorsPerCluster = std::max<uint64_t>(1, space.bytesPerCluster / bytesPerSector);
  }
  uint64_t total = space.totalClusters;
  uint64_t free = std::min(space.freeClusters, total);
  // Clusters counted in 16 bits: a volume with more of them is reported with
  // proportionally larger clusters, so that the byte totals stay right.
  while (total > 0xFFFF) {
    // Each halving of the counts goes with one doubling of the cluster: 200000 clusters of 8
    // sectors become 100000 of 16, then 50000 of 32, with the same bytes in total. An odd count
    // loses its last cluster. Sectors per cluster grow first, then the sector size, as both must
    // fit 16 bits too.
    if (sectorsPerCluster * 2 <= 0xFFFF) {
      sectorsPerCluster *= 2;
    } else if (bytesPerSector * 2 <= 0xFFFF) {
      bytesPerSector *= 2;
    } else {
      // Neither factor can grow further, so the volume is reported smaller than it is.
      total = 0xFFFF;
      free = std::min<uint64_t>(free, total);
      break;
    }
    total /= 2;
    free /= 2;
  }
  r.ax = static_cast<uint16_t>(sectorsPerCluster);
  r.bx = static_cast<uint16_t>(free);
  r.cx = static_cast<uint16_t>(bytesPerSector);
  r.dx = static_cast<uint16_t>(total);
}

void Machine::searchVolumeLabel(InterruptRegisters& r) {
  // Set first, so that each early return below, after a disk fault too, reports nothing found.
  setLow(r.ax, kNotFound);
  const uint8_t* fcb = memory_.resolve(r.ds, r.dx, 19);
  if (fcb == nullptr) return;
  const bool extended = fcb[0] == 0xFF;
  const uint8_t* normal = extended ? fcb + 7 : fcb;  // drive byte, then the name
  const uint8_t mask = extended ? fcb[6] : 0;
  const int index = normal[0] == 0 ? currentDrive_ : normal[0] - 1;
  Volume* volume = drive(index);
  if (volume == nullptr) return;
  StoredName pattern;
  std::copy_n(normal + 1, pattern.size(), pattern.begin());
  // Stricter than selectedBy: with the label bit in the mask only labels can match here, where the
  // path search would return ordinary files as well.
  const bool labelsOnly = (mask & kAttrVolumeLabel) != 0;

  DirectoryEntry entry;
  for (uint32_t position = 0;; ++position) {
    EntryRead read = EntryRead::End;
    const DiskOutcome outcome = withRetries(index, kAreaDirectory, [&] {
      DiskFault fault = DiskFault::None;
      read = volume->readEntry(0, position, entry, fault);
      return read == EntryRead::Fault ? fault : DiskFault::None;
    });
    if (outcome != DiskOutcome::Done || read == EntryRead::End) return;
    const bool isLabel = (entry.attributes & kAttrVolumeLabel) != 0;
    if (isLabel == labelsOnly && selectedBy(mask, entry.attributes) &&
        matchesPattern(pattern, entry.name)) {
      break;
    }
  }
  // The found entry goes to the transfer area in FCB form: the extended
  // header when the search used one, the drive number, then the 32-byte
  // directory entry.
  const uint16_t header = extended ? 7 : 0;
  // Written only after a match, when the drive, mask and pattern have already been taken from the
  // FCB, so the FCB may itself lie in the transfer area.
  uint8_t* image = memory_.resolve(kTransferArea.segment, kTransferArea.offset,
                                   static_cast<uint16_t>(header + 33));
  if (image == nullptr) return;
  std::fill_n(image, header + 33, uint8_t{0});
  if (extended) {
    image[0] = 0xFF;
    image[6] = entry.attributes;
  }
  uint8_t* found = image + header;
  found[0] = static_cast<uint8_t>(index + 1);
  std::copy(entry.name.begin(), entry.name.end(), found + 1);
  found[12] = entry.attributes;
  // The directory entry starts at found + 1 and has its time at 22, date at 24 and size at 28,
  // hence 23, 25 and 29. The start cluster between date and size stays zero.
  writeWord(found + 23, entry.time);
  writeWord(found + 25, entry.date);
  writeLong(found + 29, entry.size);
  setLow(r.ax, 0);
}

void Machine::findFirst(InterruptRegisters& r) {
  std::string text;
  for (uint16_t k = 0; k < kMaxPathLength; ++k) {
    const uint8_t* byte = memory_.resolve(r.ds, static_cast<uint16_t>(r.dx + k), 1);
    if (byte == nullptr) break;
    if (*byte == 0) break;
    text.push_back(static_cast<char>(*byte));
  }
  SearchPath path;
  if (!parseSearchPath(text, path)) {
    r.ax = kErrorPathNotFound;
    r.carry = 1;
    return;
  }
  const int index = path.drive < 0 ? currentDrive_ : path.drive;
  Volume* volume = drive(index);
  uint8_t* record = memory_.resolve(kTransferArea.segment, kTransferArea.offset, kSearchRecordSize);
  if (volume == nullptr || record == nullptr) {
    r.ax = kErrorPathNotFound;
    r.carry = 1;
    return;
  }
  DirectoryId directory = 0;
  bool found = false;
  const DiskOutcome outcome = withRetries(index, kAreaDirectory, [&] {
    return volume->openDirectory(path.directories, directory, found);
  });
  // An ignored or failed fault gives 18, a missing directory 3. The old record is still untouched
  // here, so a search already under way in it can go on.
  if (outcome != DiskOutcome::Done || !found) {
    r.ax = outcome == DiskOutcome::Done ? kErrorPathNotFound : kErrorNoMoreFiles;
    r.carry = 1;
    return;
  }
  std::fill_n(record, kSearchRecordSize, uint8_t{0});
  record[kRecordDrive] = static_cast<uint8_t>(index + 1);
  std::copy(path.pattern.begin(), path.pattern.end(), record + kRecordPattern);
  record[kRecordMask] = low(r.cx);
  writeLong(record + kRecordNext, 0);
  writeLong(record + kRecordDirectory, directory);
  continueSearch(record, r);
  if (r.carry != 0 && r.ax == kErrorNoMoreFiles) r.ax = kErrorFileNotFound;
}

void Machine::findNext(InterruptRegisters& r) {
  uint8_t* record = memory_.resolve(kTransferArea.segment, kTransferArea.offset, kSearchRecordSize);
  if (record == nullptr) {
    r.ax = kErrorNoMoreFiles;
    r.carry = 1;
    return;
  }
  continueSearch(record, r);
}

void Machine::continueSearch(uint8_t* record, InterruptRegisters& r) {
  // The record lies in program memory and may hold anything: a zeroed one gives index -1, for
  // which drive returns nullptr, and the search ends with 18.
  const int index = record[kRecordDrive] - 1;
  Volume* volume = drive(index);
  StoredName pattern;
  std::copy_n(record + kRecordPattern, pattern.size(), pattern.begin());
  const uint8_t mask = record[kRecordMask];
  const DirectoryId directory = readLong(record + kRecordDirectory);
  // Failure is the preset result; only a match below replaces it.
  r.ax = kErrorNoMoreFiles;
  r.carry = 1;
  if (volume == nullptr) return;

  DirectoryEntry entry;
  for (uint32_t position = readLong(record + kRecordNext);; ++position) {
    EntryRead read = EntryRead::End;
    const DiskOutcome outcome = withRetries(index, kAreaDirectory, [&] {
      DiskFault fault = DiskFault::None;
      read = volume->readEntry(directory, position, entry, fault);
      return read == EntryRead::Fault ? fault : DiskFault::None;
    });
    if (outcome != DiskOutcome::Done || read == EntryRead::End) {
      // After a fault that was not retried, the next call starts with the same entry instead of
      // skipping it.
      writeLong(record + kRecordNext, position);
      return;
    }
    if (!selectedBy(mask, entry.attributes) || !matchesPattern(pattern, entry.name)) continue;
    // One past the match, or findNext would return the same entry again.
    writeLong(record + kRecordNext, position + 1);
    record[kRecordAttribute] = entry.attributes;
    writeWord(record + kRecordTime, entry.time);
    writeWord(record + kRecordDate, entry.date);
    writeLong(record + kRecordSize, entry.size);
    const std::string name = displayName(entry.name);
    // An 8.3 name with its dot takes up to 12 of the 13 bytes. Clearing them first ends the name
    // with a zero and removes what a longer name from the match before would leave behind.
    std::fill_n(record + kRecordName, kSearchRecordSize - kRecordName, uint8_t{0});
    std::copy(name.begin(), name.end(), record + kRecordName);
    r.ax = 0;
    r.carry = 0;
    return;
  }
}

}  // namespace tarvin
